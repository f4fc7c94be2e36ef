#pragma once

#include <vector>

#include "app/desktop/start/desk_peer.h"
#include "app/desktop/ui/desk_home.h"
#include "engine/ui/component.h"

namespace core {
class AppState;
}

namespace desktop {

class DeskStore;

// The main window's root: the desktop's services for every screen, the app's root (settings, theme,
// gates, toasts, the navigator) and the desktop home as its first page.
engine::ui::Child desktopApp(core::AppState& state, DeskStore* store, std::vector<Peer> peers,
                             DeskHomeParts home);

// The desktop's main shell: the app shell without a link status (no phone is linked in this build).
std::shared_ptr<engine::ui::Component> deskShell();

}  // namespace desktop
