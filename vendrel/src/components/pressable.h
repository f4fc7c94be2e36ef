#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/animation.h"
#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "vendrel/src/haptics/haptics.h"

namespace vendrel {

namespace ui = engine::ui;

struct PressState {
  bool hovered = false;
  bool pressed = false;
  bool focused = false;  // keyboard focus with the focus highlight shown
  bool disabled = false;
  bool operator==(const PressState&) const = default;
};

// Called before every activation (isLong false) and every menu gesture (isLong true); the app's usage
// analytics installs it once.
using PressHook = std::function<void(ui::BuildContext& pressable, bool isLong)>;
PressHook& pressHook();

// The one tappable wrapper: gestures, key activation, hover, cursor, haptics, press scale and one
// accessibility node around content that the builder draws from the press state.
class VendrelPressable : public ui::StatefulComponent {
 public:
  using Builder = std::function<ui::Child(ui::BuildContext&, const PressState&)>;
  explicit VendrelPressable(Builder builder) : builder(std::move(builder)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  std::function<void()> onTap;
  std::function<void()> onMenu;
  Builder builder;
  HapticKind haptic = HapticKind::light;
  std::optional<PressScale> pressScale;
  std::optional<std::string> semanticLabel;
  bool button = true;
  std::optional<bool> toggled;
  std::optional<bool> selected;
  ui::FocusNode* focusNode = nullptr;
  bool focusable = true;
  // Whether tab traversal passes over it; by default it does exactly when it cannot take focus.
  std::optional<bool> skipTraversal;
  bool skipSemantics = false;
};

// The kit's keyboard focus indicator: a rounded outline around the child while shown. The child keeps
// its state when the ring comes and goes.
class VendrelFocusRing : public ui::StatefulComponent {
 public:
  VendrelFocusRing(bool shown, std::optional<double> radius, double gap, double width, std::optional<Color> color,
                   ui::Child child)
      : shown(shown), radius(radius), gap(gap), width(width), color(color), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  bool shown;
  std::optional<double> radius;
  double gap;
  double width;
  std::optional<Color> color;
  ui::Child child;
};

// The centre line of the ring around a box of this size, and its corner radius.
struct RingGeometry {
  ui::Rect rect;
  double radius = 0;
};
RingGeometry focusRingGeometry(ui::Size size, std::optional<double> radius, double gap, double width);

// Scales its child about the centre towards a target, over a duration and curve.
class AnimatedScale : public ui::StatefulComponent {
 public:
  AnimatedScale(double scale, ui::Micros duration, ui::Curve curve, ui::Child child)
      : scale(scale), duration(duration), curve(curve), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  double scale;
  ui::Micros duration;
  ui::Curve curve;
  ui::Child child;
};

// Gives its child a key without changing anything else.
class KeyedSubtree : public ui::StatelessComponent {
 public:
  explicit KeyedSubtree(ui::Child child) : child(std::move(child)) {}
  ui::Child build(ui::BuildContext&) const override { return child; }
  ui::Child child;
};

}  // namespace vendrel
