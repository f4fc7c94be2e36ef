#pragma once

// One conversation's settings: what the page shows of it (title, encryption line, people) and its own
// switches. Every change goes to the facade and is read back; the page shows stored values only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/facade/sms.h"
#include "app/core/records/conversation.h"
#include "app/core/state/app_state.h"
#include "base/stream.h"
#include "base/task.h"

namespace doviridaz {

struct PersonRow {
  std::string title;
  std::optional<std::string> detail;
  std::string address;
};

class ChatSettingsModel {
 public:
  ChatSettingsModel(core::Sms& sms, core::AppState& state, std::int64_t thread,
                    std::vector<core::Person> people);
  ~ChatSettingsModel();

  std::function<void()> onChange;
  std::function<void(std::string text, bool danger)> onToast;
  // The clipboard: plain text for copied addresses.
  std::function<void(const std::string&)> copy;

  base::Task<void> load();
  bool group() const { return people_.size() >= 2; }
  std::string title() const;
  // The line under the title while texts are sealed, else none.
  std::optional<std::string> sealedLine() const;
  std::string peopleTitle() const;
  std::vector<PersonRow> peopleRows() const;
  void pressPerson(const PersonRow& row);

  bool muted() const { return conversation_ && conversation_->muted; }
  bool pinned() const { return conversation_ && conversation_->pinned; }
  bool archived() const { return conversation_ && conversation_->archived; }
  std::string muteDetail() const;
  base::Task<void> setFlag(std::string name, bool on);
  base::Task<void> flipArchived();
  std::string exportTitle() const;

  // The name of a group of phone texts, kept by the facade.
  bool showsPhoneGroupName() const { return group() && sms_.can("threadName"); }
  std::string groupNameNote() const;
  std::string storedName() const { return conversation_ && conversation_->name ? *conversation_->name : ""; }
  std::string namePlaceholder() const { return core::Conversation::peopleTitle(people_); }
  base::Task<void> saveName(std::string text);

  std::string bubble() const;
  void setBubble(const std::string& id);

  const std::optional<core::Conversation>& conversation() const { return conversation_; }
  const core::E2eState& e2e() const { return e2e_; }

 private:
  void changed();
  void toast(std::string text, bool danger = false);

  core::Sms& sms_;
  core::AppState& state_;
  std::int64_t thread_;
  std::vector<core::Person> people_;
  std::optional<core::Conversation> conversation_;
  core::E2eState e2e_;
  bool rcs_ = false;
  std::uint64_t loads_ = 0;
  base::Subscription changes_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
