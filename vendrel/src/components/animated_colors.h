#pragma once

#include <functional>
#include <vector>

#include "engine/ui/animation.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace vendrel {

namespace ui = engine::ui;

// Fades a few colours to new targets over a duration and curve; the first colours show at once.
class AnimatedColors : public ui::StatefulComponent {
 public:
  using Builder = std::function<ui::Child(const std::vector<ui::Color>&)>;
  AnimatedColors(std::vector<ui::Color> colors, ui::Micros duration, ui::Curve curve, Builder builder)
      : colors(std::move(colors)), duration(duration), curve(curve), builder(std::move(builder)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  std::vector<ui::Color> colors;
  ui::Micros duration;
  ui::Curve curve;
  Builder builder;
};

// Straight blend of two colours.
ui::Color lerpColor(const ui::Color& a, const ui::Color& b, double t);

}  // namespace vendrel
