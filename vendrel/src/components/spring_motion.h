#pragma once

#include <functional>
#include <memory>

#include "engine/ui/animation.h"
#include "vendrel/src/haptics/haptics.h"

namespace vendrel {

namespace ui = engine::ui;

// A value moved by springs that may overshoot; a new target starts from the current value and velocity,
// so a change of mind mid-way carries on smoothly. Ends exactly on its target.
class SpringMotion {
 public:
  SpringMotion(ui::Scheduler& scheduler, double value, std::function<void()> onChange);
  double value() const { return controller_->value(); }
  double velocity() const { return velocity_; }
  bool moving() const { return controller_->isAnimating(); }
  void springTo(double target, SpringPreset preset, double tolerance);
  void jumpTo(double value);
  void stop();

 private:
  ui::Scheduler& scheduler_;
  std::unique_ptr<ui::AnimationController> controller_;
  double target_ = 0;
  double velocity_ = 0;
  double lastValue_ = 0;
  ui::Micros lastTime_ = 0;
};

}  // namespace vendrel
