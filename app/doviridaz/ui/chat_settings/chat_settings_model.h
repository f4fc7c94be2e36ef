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
#include "app/doviridaz/ui/chat_settings/chat_groups.h"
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

  // The friend-group service; without it no conversation has an app group.
  void useGroups(ChatGroups& groups) { groups_ = &groups; }
  std::optional<Group> appGroup() const { return groups_->ofThread(thread_); }

  base::Task<void> load();
  bool group() const { return people_.size() >= 2 || appGroup().has_value(); }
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
  bool showsPhoneGroupName() const { return !appGroup() && group() && sms_.can("threadName"); }
  std::string groupNameNote() const;
  std::string storedName() const { return conversation_ && conversation_->name ? *conversation_->name : ""; }
  std::string namePlaceholder() const { return core::Conversation::peopleTitle(people_); }
  base::Task<void> saveName(std::string text);
  // An admin names the app group for every member.
  base::Task<void> saveGroupName(std::string text);

  // Privacy: shown for one person outside a group; in standalone mode only while a friendship stands.
  bool showsPrivacy() const;
  // The "Encryption" row: absent in standalone mode.
  bool showsEncryption() const { return !sms_.standalone(); }
  std::string encryptionIcon() const;
  std::string encryptionDetail() const;

  // The look of this conversation alone.
  std::string lookNote() const;
  std::string backgroundLabel() const;

  std::string bubble() const;
  void setBubble(const std::string& id);

  const std::optional<core::Conversation>& conversation() const { return conversation_; }
  const core::E2eState& e2e() const { return e2e_; }

 private:
  void changed();
  void toast(std::string text, bool danger = false);
  base::Task<void> saveNameWith(std::string text, std::string stored,
                                std::function<base::Task<void>(std::string)> save);

  core::Sms& sms_;
  core::AppState& state_;
  std::int64_t thread_;
  std::vector<core::Person> people_;
  ChatGroups* groups_ = &ChatGroups::absent();
  std::optional<core::Conversation> conversation_;
  core::E2eState e2e_;
  bool rcs_ = false;
  std::uint64_t loads_ = 0;
  base::Subscription changes_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
