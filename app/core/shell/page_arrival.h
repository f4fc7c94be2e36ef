#pragma once

#include "engine/ui/component.h"
#include "engine/ui/scheduler.h"

namespace core {

// How a page shown in the pane (or the settings list on the side) arrives and leaves: beside the list it
// fades in over the first 55 % of the opening; alone on a narrow window it slides in from the right edge on
// an ease-out cubic curve, and back out on an ease-in cubic one. On a navigator's route with opening or
// closing times it follows the route's animation both ways; elsewhere it only arrives, over `opening`.
// When the desktop asks for less motion it is simply there.
class PageArrival : public engine::ui::StatefulComponent {
 public:
  PageArrival(bool wide, engine::ui::Child child, engine::ui::Micros opening = kOpening)
      : wide(wide), child(std::move(child)), opening(opening) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  static constexpr engine::ui::Micros kOpening = engine::ui::ms(260);
  static constexpr engine::ui::Micros kClosing = engine::ui::ms(220);
  // Lists that slide in on the side whatever the width (the archive).
  static constexpr engine::ui::Micros kSideSlide = engine::ui::ms(200);
  static constexpr engine::ui::Micros kSideSlideBack = engine::ui::ms(160);

  bool wide;
  engine::ui::Child child;
  engine::ui::Micros opening;
};

}  // namespace core
