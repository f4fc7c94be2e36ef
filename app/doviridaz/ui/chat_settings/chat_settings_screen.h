#pragma once

// The settings page of one conversation: header, an app group's name and members or a phone group's name,
// people, look, privacy (encryption, friendship, safety number, blocking) and its own switches.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/facade/sms.h"
#include "app/core/records/person.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/ui/chat_settings/chat_groups.h"
#include "app/doviridaz/ui/chat_settings/chat_people.h"
#include "engine/ui/component.h"

namespace doviridaz {

class ChatSettingsScreen : public engine::ui::StatefulComponent {
 public:
  ChatSettingsScreen(core::Sms& sms, core::AppState& state, std::int64_t thread,
                     std::vector<core::Person> people)
      : sms(&sms), state(&state), thread(thread), people(std::move(people)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  core::Sms* sms;
  core::AppState* state;
  std::int64_t thread;
  std::vector<core::Person> people;
  // The friend-group service; an app group bound to the thread brings its name and members sections.
  ChatGroups* groups = &ChatGroups::absent();
  std::shared_ptr<ChatGroups> keepGroups;  // holds `groups` alive while the page is, when it is shared
  // The people services: the friend row's calls, the friend or blocked person, the own identity.
  ChatPeople* chatPeople = &ChatPeople::current();
  // The encryption choices of the network screens, given the person, the sealing state and the way to
  // reload; without them the "Encryption" row only tells the state.
  std::function<void(const core::Person&, const core::E2eState&, std::function<void()> reload)>
      showEncryptionChoices;
  // The background picker of the appearance editors, for this thread; without it the row only names the
  // background.
  std::function<void(std::int64_t thread)> pickBackground;
  // The export of chats; without it the page offers no export.
  std::function<void(std::int64_t thread, const std::string& title, const std::vector<core::Person>& people)>
      exportTexts;
};

}  // namespace doviridaz
