#include "vendrel/src/haptics/haptics.h"

#include <map>
#include <vector>

#include "engine/ui/element.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/ui_root.h"

namespace vendrel {
namespace {

struct HapticsWorld {
  std::shared_ptr<HapticMotor> motor = std::make_shared<HapticMotor>();
  bool on = false;
  ui::Scheduler* scheduler = nullptr;  // the loop the patterns run on, that of the mounted provider
  std::map<int, FeedbackListener> listeners;
  int next = 1;
};

HapticsWorld& world() {
  static HapticsWorld w;
  return w;
}

enum class Impulse { light, medium, heavy };

void play(Impulse i) {
  HapticMotor& m = *world().motor;
  switch (i) {
    case Impulse::light: m.lightImpact(); break;
    case Impulse::medium: m.mediumImpact(); break;
    case Impulse::heavy: m.heavyImpact(); break;
  }
}

// Later impulses ride on one-shot timers that, once started, finish even if feedback is turned off.
void pattern(const std::vector<Impulse>& impulses, ui::Micros gap) {
  play(impulses.front());
  if (!world().scheduler) return;
  for (size_t i = 1; i < impulses.size(); ++i) {
    Impulse impulse = impulses[i];
    world().scheduler->startTimer(static_cast<ui::Micros>(i) * gap, [impulse] { play(impulse); });
  }
}

class ProviderState : public ui::State<HapticsProvider> {
 public:
  void initState() override {
    world().on = true;
    world().scheduler = &root().scheduler();
  }
  void dispose() override {
    world().on = false;
    if (world().scheduler == &root().scheduler()) world().scheduler = nullptr;
  }

  ui::Child build(ui::BuildContext&) override;

  void down(const ui::PointerEvent& e) {
    tracked_.reset();
    if (e.kind != ui::PointerKind::touch) return;
    auto kind = kindAt(e.position);
    if (!kind) return;
    tracked_ = e.pointer;
    kind_ = *kind;
    downAt_ = e.position;
    downTime_ = e.time;
  }
  void up(const ui::PointerEvent& e) {
    if (!tracked_ || *tracked_ != e.pointer) return;
    tracked_.reset();
    if (std::abs(e.position.x - downAt_.x) > kHapticTapSlop || std::abs(e.position.y - downAt_.y) > kHapticTapSlop) return;
    if (e.time - downTime_ <= kHapticTapTime) fireMotor(kind_);
  }
  void cancel() { tracked_.reset(); }

 private:
  std::optional<HapticKind> kindAt(ui::Offset position) {
    ui::HitTestResult hits;
    root().hitTest(hits, position);
    for (auto& entry : hits.path) {
      auto* re = dynamic_cast<ui::RenderElement*>(entry.element);
      if (!re) continue;
      if (auto* target = dynamic_cast<const HapticTarget*>(&re->renderComponent())) {
        if (!target->enabled) return std::nullopt;
        return target->kind;
      }
    }
    return std::nullopt;
  }

  std::optional<int> tracked_;
  HapticKind kind_ = HapticKind::light;
  ui::Offset downAt_;
  ui::Micros downTime_ = 0;
};

// Carries the provider's fire function; it never notifies.
class HapticsScope : public ui::InheritedComponent {
 public:
  HapticsScope(HapticFire fire, ui::Child child) : InheritedComponent(std::move(child)), fire(std::move(fire)) {}
  bool updateShouldNotify(const InheritedComponent&) const override { return false; }
  HapticFire fire;
};

ui::Child ProviderState::build(ui::BuildContext&) {
  auto listener = std::make_shared<ui::Listener>(
      std::make_shared<HapticsScope>([](HapticKind kind) { haptic(kind); }, component().child));
  listener->behavior = ui::HitBehavior::translucent;
  listener->onDown = [this](const ui::PointerEvent& e) { down(e); };
  listener->onUp = [this](const ui::PointerEvent& e) { up(e); };
  listener->onCancel = [this](const ui::PointerEvent&) { cancel(); };
  return listener;
}

}  // namespace

void setHapticMotor(std::shared_ptr<HapticMotor> motor) {
  world().motor = motor ? std::move(motor) : std::make_shared<HapticMotor>();
}

bool hapticsOn() { return world().on; }

void fireMotor(HapticKind kind) {
  if (!world().on) return;
  HapticMotor& m = *world().motor;
  switch (kind) {
    case HapticKind::selection: m.selectionClick(); break;
    case HapticKind::light: m.lightImpact(); break;
    case HapticKind::medium: m.mediumImpact(); break;
    case HapticKind::heavy: m.heavyImpact(); break;
    case HapticKind::success: pattern({Impulse::light, Impulse::medium}, ui::ms(52)); break;
    case HapticKind::warning: pattern({Impulse::medium, Impulse::medium}, ui::ms(76)); break;
    case HapticKind::error: pattern({Impulse::heavy, Impulse::heavy, Impulse::heavy}, ui::ms(62)); break;
  }
}

int addFeedbackListener(FeedbackListener listener) {
  int id = world().next++;
  world().listeners.emplace(id, std::move(listener));
  return id;
}

void removeFeedbackListener(int id) { world().listeners.erase(id); }

void emitFeedback(const FeedbackEvent& event) {
  auto copy = world().listeners;
  for (auto& [id, fn] : copy) fn(event);
}

void haptic(HapticKind kind) {
  fireMotor(kind);
  emitFeedback(FeedbackEvent{});
}

std::unique_ptr<ui::StateBase> HapticsProvider::createState() const { return std::make_unique<ProviderState>(); }

HapticFire HapticsProvider::of(ui::BuildContext& context) {
  if (auto* scope = context.dependOn<HapticsScope>()) return scope->fire;
  return [](HapticKind kind) { haptic(kind); };
}

Curve easeCurve(const Tokens& tokens, Ease ease) {
  switch (ease) {
    case Ease::out: return tokens.curve("vendrel-ease-out");
    case Ease::inOut: return tokens.curve("vendrel-ease-in-out");
    case Ease::spring: return tokens.curve("vendrel-ease-spring");
    case Ease::exit: return tokens.curve("vendrel-ease-exit");
  }
  return Curve::identity();
}

double pressScaleOf(PressScale scale) {
  switch (scale) {
    case PressScale::none: return 1;
    case PressScale::subtle: return 0.98;
    case PressScale::chip: return 0.96;
  }
  return 1;
}

}  // namespace vendrel
