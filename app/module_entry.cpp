// The application module's entry: the engine calls it once the view exists.

#include <memory>

#include "app/desktop/launcher_links.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "engine/ui/window_host.h"
#include "engine/view.h"

namespace {

using namespace engine::ui;

constexpr Color kBackground{0.06, 0.07, 0.08, 1};

// Until the screens exist, the first frame is the plain name of the app on the window's background.
Child firstScreen() {
  TextStyle name;
  name.size = 28;
  name.color = Color{0.92, 0.93, 0.95, 1};
  return std::make_shared<ColoredBox>(kBackground,
                                      std::make_shared<Center>(std::make_shared<Text>("Corvel", name)));
}

struct Module {
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<app::LauncherLinks> links;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelko_app_main(ZkView* handle, int,
                                                                     const char* const*) {
  engine::View* view = engine::View::fromHandle(handle);
  // The module lives as long as the process.
  static Module* module = new Module;
  // What the window shows wherever no frame has been drawn yet, as when it has just grown.
  view->setBackgroundColor(GdkRGBA{kBackground.r, kBackground.g, kBackground.b, kBackground.a});
  module->host = std::make_unique<WindowHost>(*view);
  module->host->setApp(firstScreen());
  module->links = std::make_unique<app::LauncherLinks>(view->moduleMessenger());
  module->links->start();
  return 0;
}
