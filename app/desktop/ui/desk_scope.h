#pragma once

#include <vector>

#include "app/desktop/start/desk_peer.h"
#include "engine/ui/component.h"

namespace desktop {

class DeskStore;

// Hands the desktop's services to every screen of the main window. This build has no phone link, no
// linked-phone backend and no updater: those stay absent.
class DeskScope : public engine::ui::InheritedComponent {
 public:
  DeskScope(DeskStore* store, std::vector<Peer> peers, engine::ui::Child child)
      : InheritedComponent(std::move(child)), store(store), peers(std::move(peers)) {}
  // Screens read it once; replacing it never rebuilds them.
  bool updateShouldNotify(const engine::ui::InheritedComponent&) const override { return false; }

  // The nearest scope; fails outside the main window.
  static const DeskScope& of(engine::ui::BuildContext& context);

  DeskStore* store;
  std::vector<Peer> peers;
};

}  // namespace desktop
