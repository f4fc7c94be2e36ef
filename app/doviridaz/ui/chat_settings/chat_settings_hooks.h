#pragma once

// The services the chat settings page reaches beyond the facade and the people services: the friend-group
// service, the network screens' encryption choices, the appearance editors' background picker and the
// export of chats. Every way into the page takes them from the one set start-up installed, so the page is
// the same whether it is opened from a thread or from anywhere else. A service that is missing leaves its
// part out: no app groups, an "Encryption" row that only tells, a background row that only names, no export.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/facade/sms.h"
#include "app/core/records/person.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/ui/chat_settings/chat_groups.h"

namespace doviridaz {

class ChatSettingsScreen;

struct ChatSettingsHooks {
  std::shared_ptr<ChatGroups> groups;
  std::function<void(const core::Person&, const core::E2eState&, std::function<void()> reload)>
      showEncryptionChoices;
  std::function<void(std::int64_t thread)> pickBackground;
  std::function<void(std::int64_t thread, const std::string& title, const std::vector<core::Person>& people)>
      exportTexts;

  // The set start-up installed; none installed: every service missing.
  static const ChatSettingsHooks& current();
  static void install(ChatSettingsHooks hooks);
};

// The page of one conversation with these services (by default the installed ones); it keeps them alive
// while it is shown.
std::shared_ptr<ChatSettingsScreen> chatSettingsScreen(
    core::Sms& sms, core::AppState& state, std::int64_t thread, std::vector<core::Person> people,
    const ChatSettingsHooks& hooks = ChatSettingsHooks::current());

}  // namespace doviridaz
