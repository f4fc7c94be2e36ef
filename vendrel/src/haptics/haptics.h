#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/ui/component.h"
#include "engine/ui/render_component.h"
#include "engine/ui/scheduler.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

enum class HapticKind { selection, light, medium, heavy, success, warning, error };

// The platform's haptic feedback service. A desktop has no motor: the default does nothing.
class HapticMotor {
 public:
  virtual ~HapticMotor() = default;
  virtual void selectionClick() {}
  virtual void lightImpact() {}
  virtual void mediumImpact() {}
  virtual void heavyImpact() {}
};
void setHapticMotor(std::shared_ptr<HapticMotor> motor);

// Motor feedback is on while a provider is mounted.
bool hapticsOn();
void fireMotor(HapticKind kind = HapticKind::light);

struct FeedbackEvent {};
using FeedbackListener = std::function<void(const FeedbackEvent&)>;
int addFeedbackListener(FeedbackListener listener);
void removeFeedbackListener(int id);
void emitFeedback(const FeedbackEvent& event);
void haptic(HapticKind kind = HapticKind::light);

using HapticFire = std::function<void(HapticKind)>;

// Watches touch presses over its subtree and fires the kind of the innermost target under a quick tap.
class HapticsProvider : public ui::StatefulComponent {
 public:
  explicit HapticsProvider(ui::Child child) : child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  // The provider's fire function, or haptic() itself without a provider.
  static HapticFire of(ui::BuildContext& context);
  ui::Child child;
};

// Marks a control for the provider; a disabled target marks "no feedback here".
class HapticTarget : public ui::RenderComponent {
 public:
  HapticTarget(HapticKind kind, bool enabled, ui::Child child)
      : RenderComponent({std::move(child)}), kind(kind), enabled(enabled) {}
  ui::HitBehavior hitBehavior() const override { return ui::HitBehavior::translucent; }
  HapticKind kind;
  bool enabled;
};

// The touch-tap limits of the provider.
inline constexpr double kHapticTapSlop = 10;
inline constexpr ui::Micros kHapticTapTime = 700'000;

// Spring presets shared by the components.
struct SpringPreset {
  double mass, stiffness, damping;
};
struct Spring {
  static constexpr SpringPreset snappy{0.9, 520, 38};
  static constexpr SpringPreset gentle{1, 180, 24};
};

// Easing presets, each a curve token "vendrel-ease-" and its suffix.
enum class Ease { out, inOut, spring, exit };
Curve easeCurve(const Tokens& tokens, Ease ease);

// How far a pressed control shrinks.
enum class PressScale { none, subtle, chip };
double pressScaleOf(PressScale scale);

}  // namespace vendrel
