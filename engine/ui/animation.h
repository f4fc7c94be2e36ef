#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/ui/scheduler.h"

namespace engine::ui {

// Maps progress 0..1 to eased progress.
class Curve {
 public:
  static Curve linear() { return Curve(0, 0, 1, 1); }
  static Curve ease() { return Curve(0.25, 0.1, 0.25, 1); }
  static Curve easeIn() { return Curve(0.42, 0, 1, 1); }
  static Curve easeOut() { return Curve(0, 0, 0.58, 1); }
  static Curve easeInOut() { return Curve(0.42, 0, 0.58, 1); }
  static Curve fastOutSlowIn() { return Curve(0.4, 0, 0.2, 1); }
  // A cubic Bézier from (0,0) to (1,1) with these control points, as CSS writes them.
  Curve(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
  double transform(double t) const;

 private:
  double x1_, y1_, x2_, y2_;
};

class Simulation {
 public:
  virtual ~Simulation() = default;
  virtual double x(double seconds) const = 0;
  virtual double dx(double seconds) const = 0;
  virtual bool isDone(double seconds) const = 0;
};

struct SpringDescription {
  double mass = 1, stiffness = 100, damping = 10;
  // damping from a ratio of critical damping (1: no overshoot).
  static SpringDescription withDampingRatio(double mass, double stiffness, double ratio);
};

// A damped spring pulling from start to end with a starting velocity; done once within tolerance.
class SpringSimulation : public Simulation {
 public:
  SpringSimulation(SpringDescription spring, double start, double end, double velocity, double tolerance = 1e-3);
  double x(double t) const override;
  double dx(double t) const override;
  bool isDone(double t) const override;

 private:
  double end_, tolerance_;
  double r1_ = 0, r2_ = 0, c1_ = 0, c2_ = 0, w_ = 0;
  int kind_ = 0;  // 0 critical, 1 over, 2 under
};

enum class AnimationStatus { dismissed, forward, reverse, completed };

// A value driven by the frame ticker: along a duration and curve, or by a simulation.
class AnimationController {
 public:
  AnimationController(Scheduler& scheduler, Micros duration, double lower = 0, double upper = 1, double value = 0);
  ~AnimationController();
  double value() const { return value_; }
  void setValue(double v);
  AnimationStatus status() const { return status_; }
  bool isAnimating() const { return ticker_.active(); }
  Micros duration = 0;
  void forward();
  void reverse();
  void animateTo(double target, Micros duration, Curve curve = Curve::linear());
  void animateWith(std::unique_ptr<Simulation> simulation);
  void stop();
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  int addStatusListener(std::function<void(AnimationStatus)> fn);
  void removeStatusListener(int id);
  // Unbounded controllers move freely (springs overshoot); bounded ones clamp.
  bool bounded = true;

 private:
  void tick(Micros elapsed);
  void setStatus(AnimationStatus s);
  void notify();
  double lower_, upper_, value_;
  AnimationStatus status_ = AnimationStatus::dismissed;
  Ticker ticker_;
  double from_ = 0, to_ = 0;
  Micros runFor_ = 0;
  Curve curve_ = Curve::linear();
  std::unique_ptr<Simulation> simulation_;
  std::map<int, std::function<void()>> listeners_;
  std::map<int, std::function<void(AnimationStatus)>> statusListeners_;
  int next_ = 1;
};

}  // namespace engine::ui
