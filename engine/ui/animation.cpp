#include "engine/ui/animation.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

double Curve::transform(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  auto bez = [](double a, double b, double s) { return 3 * a * (1 - s) * (1 - s) * s + 3 * b * (1 - s) * s * s + s * s * s; };
  // Find s with x(s) = t by bisection; x is monotonic for control x in 0..1.
  double lo = 0, hi = 1, s = t;
  for (int i = 0; i < 50; ++i) {
    s = (lo + hi) / 2;
    double x = bez(x1_, x2_, s);
    if (std::abs(x - t) < 1e-7) break;
    (x < t ? lo : hi) = s;
  }
  return bez(y1_, y2_, s);
}

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
  return {mass, stiffness, ratio * 2 * std::sqrt(mass * stiffness)};
}

SpringSimulation::SpringSimulation(SpringDescription s, double start, double end, double velocity, double tolerance)
    : end_(end), tolerance_(tolerance) {
  double x0 = start - end;
  double cmk = s.damping * s.damping - 4 * s.mass * s.stiffness;
  if (std::abs(cmk) < 1e-9) {
    kind_ = 0;
    r1_ = -s.damping / (2 * s.mass);
    c1_ = x0;
    c2_ = velocity - r1_ * x0;
  } else if (cmk > 0) {
    kind_ = 1;
    r1_ = (-s.damping - std::sqrt(cmk)) / (2 * s.mass);
    r2_ = (-s.damping + std::sqrt(cmk)) / (2 * s.mass);
    c2_ = (velocity - r1_ * x0) / (r2_ - r1_);
    c1_ = x0 - c2_;
  } else {
    kind_ = 2;
    w_ = std::sqrt(4 * s.mass * s.stiffness - s.damping * s.damping) / (2 * s.mass);
    r1_ = -(s.damping / 2 * s.mass) / s.mass;
    r1_ = -s.damping / (2 * s.mass);
    c1_ = x0;
    c2_ = (velocity - r1_ * x0) / w_;
  }
}

double SpringSimulation::x(double t) const {
  switch (kind_) {
    case 0: return end_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case 1: return end_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    default: return end_ + std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
  }
}

double SpringSimulation::dx(double t) const {
  switch (kind_) {
    case 0: return std::exp(r1_ * t) * (c2_ + r1_ * (c1_ + c2_ * t));
    case 1: return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    default: {
      double e = std::exp(r1_ * t), c = std::cos(w_ * t), s = std::sin(w_ * t);
      return e * (r1_ * (c1_ * c + c2_ * s) + w_ * (c2_ * c - c1_ * s));
    }
  }
}

bool SpringSimulation::isDone(double t) const {
  return std::abs(x(t) - end_) < tolerance_ && std::abs(dx(t)) < tolerance_;
}

AnimationController::AnimationController(Scheduler& scheduler, Micros duration, double lower, double upper, double value)
    : duration(duration), lower_(lower), upper_(upper), value_(std::clamp(value, lower, upper)),
      ticker_(scheduler, [this](Micros e) { tick(e); }) {}

AnimationController::~AnimationController() = default;

void AnimationController::setValue(double v) {
  stop();
  value_ = bounded ? std::clamp(v, lower_, upper_) : v;
  notify();
  setStatus(value_ <= lower_ ? AnimationStatus::dismissed : value_ >= upper_ ? AnimationStatus::completed : AnimationStatus::forward);
}

void AnimationController::forward() {
  setStatus(AnimationStatus::forward);
  animateTo(upper_, static_cast<Micros>(duration * (upper_ - value_) / std::max(1e-9, upper_ - lower_)));
}

void AnimationController::reverse() {
  setStatus(AnimationStatus::reverse);
  animateTo(lower_, static_cast<Micros>(duration * (value_ - lower_) / std::max(1e-9, upper_ - lower_)));
}

void AnimationController::animateTo(double target, Micros d, Curve curve) {
  ticker_.stop();
  simulation_.reset();
  from_ = value_;
  to_ = bounded ? std::clamp(target, lower_, upper_) : target;
  runFor_ = d;
  curve_ = curve;
  if (status_ != AnimationStatus::forward && status_ != AnimationStatus::reverse)
    setStatus(to_ >= from_ ? AnimationStatus::forward : AnimationStatus::reverse);
  if (d <= 0 || from_ == to_) {
    value_ = to_;
    notify();
    setStatus(value_ <= lower_ && !(to_ > from_) ? AnimationStatus::dismissed : AnimationStatus::completed);
    return;
  }
  ticker_.start();
}

void AnimationController::animateWith(std::unique_ptr<Simulation> simulation) {
  ticker_.stop();
  simulation_ = std::move(simulation);
  setStatus(AnimationStatus::forward);
  ticker_.start();
}

void AnimationController::stop() { ticker_.stop(); }

void AnimationController::tick(Micros elapsed) {
  bool done;
  if (simulation_) {
    double t = elapsed / 1e6;
    value_ = simulation_->x(t);
    if (bounded) value_ = std::clamp(value_, lower_, upper_);
    done = simulation_->isDone(t);
    if (done) value_ = simulation_->x(t);
  } else {
    double p = std::min(1.0, static_cast<double>(elapsed) / runFor_);
    value_ = from_ + (to_ - from_) * curve_.transform(p);
    done = p >= 1;
  }
  notify();
  if (done) {
    ticker_.stop();
    simulation_.reset();
    setStatus(status_ == AnimationStatus::reverse ? AnimationStatus::dismissed : AnimationStatus::completed);
  }
}

int AnimationController::addListener(std::function<void()> fn) {
  listeners_[next_] = std::move(fn);
  return next_++;
}
void AnimationController::removeListener(int id) { listeners_.erase(id); }
int AnimationController::addStatusListener(std::function<void(AnimationStatus)> fn) {
  statusListeners_[next_] = std::move(fn);
  return next_++;
}
void AnimationController::removeStatusListener(int id) { statusListeners_.erase(id); }

void AnimationController::notify() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn();
}

void AnimationController::setStatus(AnimationStatus s) {
  if (s == status_) return;
  status_ = s;
  auto copy = statusListeners_;
  for (auto& [id, fn] : copy) fn(s);
}

}  // namespace engine::ui
