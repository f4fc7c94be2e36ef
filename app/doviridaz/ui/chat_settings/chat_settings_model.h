#pragma once

// One conversation's settings: what the page shows of it (title, encryption line, people) and its own
// switches. Every change goes to the facade and is read back; the page shows stored values only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/facade/sms.h"
#include "app/core/records/conversation.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/ui/chat_settings/chat_groups.h"
#include "app/doviridaz/ui/chat_settings/chat_people.h"
#include "app/doviridaz/ui/conversations/list_choices.h"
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
  // The people services; without them nobody is a friend or blocked here.
  void usePeople(ChatPeople& people) { chatPeople_ = &people; }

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

  // One person known by username, outside a group.
  bool usernameConversation() const;
  std::optional<people::Buddy> friendRecord() const;
  std::optional<people::Buddy> blockedRecord() const;
  bool showsFriendRow() const;
  std::string friendIcon() const { return e2e_.isFriend() ? "user-check" : "user-plus"; }
  std::string friendTitle() const;
  std::string friendDetail() const;
  // Adds or accepts at once; any other standing gives the question before removing.
  std::optional<ChoiceSheet> befriend();
  bool showsSafetyNumber() const { return friendRecord() && chatPeople_->knowsOwnIdentity(); }
  bool safetyVerified() const;
  std::string safetyDetail() const;
  std::string unblockDetail() const;

  // The look of this conversation alone.
  std::string lookNote() const;
  std::string backgroundLabel() const;

  std::string bubble() const;
  void setBubble(const std::string& id);

  const std::optional<core::Conversation>& conversation() const { return conversation_; }
  const core::E2eState& e2e() const { return e2e_; }

 private:
  void changed();
  std::string firstLabel() const { return people_.empty() ? std::string() : people_.front().label(); }
  base::Task<void> friendCall(std::string address, std::string said, int which);
  void toast(std::string text, bool danger = false);
  base::Task<void> saveNameWith(std::string text, std::string stored,
                                std::function<base::Task<void>(std::string)> save);

  core::Sms& sms_;
  core::AppState& state_;
  std::int64_t thread_;
  std::vector<core::Person> people_;
  ChatGroups* groups_ = &ChatGroups::absent();
  ChatPeople* chatPeople_ = &ChatPeople::absent();
  std::optional<core::Conversation> conversation_;
  core::E2eState e2e_;
  bool rcs_ = false;
  std::uint64_t loads_ = 0;
  base::Subscription changes_;
  base::Lifetime lifetime_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace doviridaz
