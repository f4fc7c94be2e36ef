#include "vendrel/src/components/spring_motion.h"

namespace vendrel {

SpringMotion::SpringMotion(ui::Scheduler& scheduler, double value, std::function<void()> onChange)
    : scheduler_(scheduler),
      controller_(std::make_unique<ui::AnimationController>(scheduler, 1, 0, 1, value)),
      target_(value),
      lastValue_(value),
      lastTime_(scheduler.now()) {
  controller_->bounded = false;
  controller_->setValue(value);  // the constructor clamps to its bounds
  controller_->addListener([this, onChange] {
    ui::Micros now = scheduler_.now();
    double v = controller_->value();
    if (now > lastTime_) velocity_ = (v - lastValue_) / ((now - lastTime_) / 1e6);
    lastValue_ = v;
    lastTime_ = now;
    if (onChange) onChange();
  });
  controller_->addStatusListener([this](ui::AnimationStatus status) {
    // The simulation stops within its tolerance; the value itself lands on the target.
    if (status == ui::AnimationStatus::completed && controller_->value() != target_)
      controller_->setValue(target_);
    if (status == ui::AnimationStatus::completed) velocity_ = 0;
  });
}

void SpringMotion::springTo(double target, SpringPreset preset, double tolerance) {
  target_ = target;
  double start = controller_->value();
  double v = controller_->isAnimating() ? velocity_ : 0;
  controller_->stop();
  lastValue_ = start;
  lastTime_ = scheduler_.now();
  ui::SpringDescription spring{preset.mass, preset.stiffness, preset.damping};
  controller_->animateWith(std::make_unique<ui::SpringSimulation>(spring, start, target, v, tolerance));
}

void SpringMotion::jumpTo(double value) {
  target_ = value;
  controller_->stop();
  velocity_ = 0;
  controller_->setValue(value);
}

void SpringMotion::stop() {
  controller_->stop();
}

}  // namespace vendrel
