#include "app/doviridaz/ui/chat_settings/chat_settings_hooks.h"

#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"

namespace doviridaz {

namespace {
ChatSettingsHooks& installed() {
  static ChatSettingsHooks hooks;
  return hooks;
}
}  // namespace

const ChatSettingsHooks& ChatSettingsHooks::current() {
  return installed();
}

void ChatSettingsHooks::install(ChatSettingsHooks hooks) {
  installed() = std::move(hooks);
}

std::shared_ptr<ChatSettingsScreen> chatSettingsScreen(core::Sms& sms, core::AppState& state,
                                                       std::int64_t thread, std::vector<core::Person> people,
                                                       const ChatSettingsHooks& hooks) {
  auto screen = std::make_shared<ChatSettingsScreen>(sms, state, thread, std::move(people));
  if (hooks.groups) {
    screen->groups = hooks.groups.get();
    // A later install must not take the service from under a page that is still open.
    screen->keepGroups = hooks.groups;
  }
  screen->showEncryptionChoices = hooks.showEncryptionChoices;
  screen->pickBackground = hooks.pickBackground;
  screen->exportTexts = hooks.exportTexts;
  return screen;
}

}  // namespace doviridaz
