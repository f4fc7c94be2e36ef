// The application module's entry: the engine calls it once the view exists.

#include <memory>

#include "app/core/state/app_entry.h"
#include "app/core/state/app_seen.h"
#include "app/core/words/words.h"
#include "app/desktop/launcher_links.h"
#include "app/desktop/start/desktop_main.h"
#include "app/desktop/ui/desk_window.h"
#include "app/doviridaz/ui/thread/thread_screen.h"
#include "app/people/ui/contacts/contacts_screen.h"
#include "app/people/ui/new_group/new_group.h"
#include "engine/method_channel.h"
#include "engine/ui/layout.h"
#include "engine/ui/window_host.h"
#include "engine/view.h"

namespace {

using namespace engine::ui;

// What the window shows before its first frame, close to the kit's light background.
constexpr Color kBackground{0.97, 0.97, 0.97, 1};

struct Module {
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<app::LauncherLinks> links;
  std::unique_ptr<engine::MethodChannel> window;
};

Module* module() {
  // The module lives as long as the process.
  static Module* instance = new Module;
  return instance;
}

// Asks the launcher for the splash, compact and normal window; a launcher without these calls answers
// "not implemented", which leaves the window as it is.
base::Task<void> askWindow(std::string method, bool flag) {
  engine::EncodableValue argument(flag);
  engine::MethodResult answer = co_await module()->window->invoke(method, argument);
  (void)answer;
}

base::Task<void> startDesktop() {
  Module* m = module();
  people::offerContactsToTheShell();
  people::offerNewGroupToTheShell();
  doviridaz::offerThreadToTheShell();
  desktop::DeskWindow::instance().use(askWindow);
  auto parts = desktop::desktopParts([m](Child root) { m->host->setApp(std::move(root)); },
                                     &desktop::DeskWindow::instance());
  co_await desktop::desktopMain(std::move(parts));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelko_app_main(ZkView* handle, int,
                                                                     const char* const*) {
  engine::View* view = engine::View::fromHandle(handle);
  Module* m = module();
  // What the window shows wherever no frame has been drawn yet, as when it has just grown.
  view->setBackgroundColor(GdkRGBA{kBackground.r, kBackground.g, kBackground.b, kBackground.a});
  m->host = std::make_unique<WindowHost>(*view);
  core::AppSeen::bind(&m->host->root());
  core::Words::bindRoot(&m->host->root());
  m->links = std::make_unique<app::LauncherLinks>(view->moduleMessenger());
  m->links->start();
  m->window = std::make_unique<engine::MethodChannel>(view->moduleMessenger(), "zelko_desktop/window");
  core::entrySeams().desktopMain = startDesktop;
  // Failures of the start-up reach the log through the task nobody awaits.
  core::appMain();
  return 0;
}
