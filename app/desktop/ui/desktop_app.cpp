#include "app/desktop/ui/desktop_app.h"

#include "app/core/shell/app_shell.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/desktop/ui/desk_scope.h"
#include "vendrel/src/components/ui_types.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

ui::Child desktopApp(core::AppState& state, DeskStore* store, std::vector<Peer> peers, DeskHomeParts home) {
  auto root = make<core::ZelkoDoviridazApp>(state, make<DeskHome>(std::move(home)));
  return make<DeskScope>(store, std::move(peers), root);
}

std::shared_ptr<ui::Component> deskShell() {
  return make<core::AppShell>();
}

}  // namespace desktop
