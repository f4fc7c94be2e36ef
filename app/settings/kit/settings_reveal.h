#pragma once

#include <memory>
#include <optional>

#include "engine/ui/component.h"

namespace settings {

// Scrolls its child into view when it first shows with `reveal` set and whenever `reveal` turns on: to
// the middle of the list, unless it is already whole in view above the `clearance` at the list's bottom
// (room that something floating there covers). Only lists that share their scroll controller can be
// moved; inside any other list, or outside one, it does nothing.
class SettingsReveal : public engine::ui::StatefulComponent {
 public:
  SettingsReveal(bool reveal, double clearance, engine::ui::Child child)
      : reveal(reveal), clearance(clearance), child(std::move(child)) {}
  bool reveal;
  double clearance;
  engine::ui::Child child;
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  // The offset that shows a child at `top` (in the list's content) of `height` in a viewport at `offset`,
  // or none when it is already in view above `clearance`. Brings it to the middle, within [0, maxOffset].
  static std::optional<double> targetOffset(double offset, double viewport, double maxOffset, double top,
                                            double height, double clearance);
};

}  // namespace settings
