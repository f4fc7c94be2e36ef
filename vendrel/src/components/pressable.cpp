#include "vendrel/src/components/pressable.h"

#include <algorithm>

#include "engine/ui/animation.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

class PressableState : public ui::State<VendrelPressable> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const VendrelPressable& c = component();
    const Tokens& tokens = VendrelTheme::of(context);
    bool enabled = static_cast<bool>(c.onTap);
    PressState press{enabled && hovered_, enabled && pressed_, enabled && highlighted_, !enabled};
    ui::Child content = c.builder(context, press);

    if (c.pressScale) {
      double target = press.pressed && !tokens.reducedMotion() ? pressScaleOf(*c.pressScale) : 1;
      content = make<AnimatedScale>(target, toUi(tokens.duration("vendrel-duration-fast")),
                                    toUi(tokens.curve("vendrel-ease-out")), content);
    }

    ui::GestureCallbacks callbacks;
    if (enabled) {
      callbacks.onTapDown = [this](const ui::TapDetails&) { setFlag(pressed_, true); };
      callbacks.onTapUp = [this](const ui::TapDetails&) { setFlag(pressed_, false); };
      callbacks.onTapCancel = [this] { setFlag(pressed_, false); };
      callbacks.onTap = [this] { runTap(); };
      if (c.onMenu) {
        callbacks.onLongPress = [this](const ui::TapDetails&) { menu(); };
        callbacks.onSecondaryTap = [this] { menu(); };
      }
    }
    ui::Child gesture = make<ui::GestureDetector>(callbacks, content, ui::HitBehavior::opaque);
    ui::Child target = make<HapticTarget>(c.haptic, enabled, gesture);

    bool takesFocus = enabled && c.focusable;
    auto focus = make<ui::Focus>(target, c.focusNode);
    focus->canRequestFocus = takesFocus;
    focus->skipTraversal = c.skipTraversal.value_or(!takesFocus);
    focus->onKey = [this](ui::FocusNode&, const ui::KeyEvent& e) {
      if (e.type == ui::KeyType::up || !component().onTap || !component().focusable) return ui::KeyResult::ignored;
      int mods = e.modifiers & (ui::kShift | ui::kControl | ui::kAlt | ui::kMeta);
      if (mods == 0 && (e.key == ui::keys::enter || e.key == ui::keys::kpEnter || e.key == ui::keys::space)) {
        runTap();
        return ui::KeyResult::handled;
      }
      return ui::KeyResult::ignored;
    };
    focus->onFocusChange = [this](bool has) { setFlag(highlighted_, has && root().keyboardHighlight()); };

    auto hover = make<ui::MouseRegion>(focus);
    hover->opaque = false;
    hover->cursor = enabled ? ui::Cursor::click : ui::Cursor::basic;
    hover->onEnter = [this](const ui::PointerEvent&) { setFlag(hovered_, true); };
    hover->onExit = [this](const ui::PointerEvent&) { setFlag(hovered_, false); };
    if (c.skipSemantics) return hover;

    ui::SemanticsProperties props;
    props.role = c.button ? ui::SemanticsRole::button : ui::SemanticsRole::none;
    props.enabled = enabled;
    props.label = c.semanticLabel.value_or("");
    props.toggled = c.toggled;
    props.selected = c.selected;
    props.focusable = takesFocus;
    if (enabled) props.onTap = [this] { runTap(); };
    return make<ui::Semantics>(props, hover);
  }

 private:
  void setFlag(bool& flag, bool value) {
    if (flag == value || !mounted()) return;
    setState([&flag, value] { flag = value; });  // flag is a member of this state
  }
  void runTap() {
    if (!mounted() || !component().onTap) return;
    if (pressHook()) pressHook()(context(), false);
    auto tap = component().onTap;  // the action may rebuild or dispose this pressable
    tap();
  }
  void menu() {
    if (!mounted() || !component().onTap || !component().onMenu) return;
    if (pressHook()) pressHook()(context(), true);
    auto menuAction = component().onMenu;
    menuAction();
  }

  bool hovered_ = false;
  bool pressed_ = false;
  bool highlighted_ = false;
};

class FocusRingState : public ui::State<VendrelFocusRing> {
 public:
  ui::Child build(ui::BuildContext& context) override {
    const VendrelFocusRing& c = component();
    auto keyedChild = ui::keyed(key_, make<KeyedSubtree>(c.child));
    if (!c.shown) return keyedChild;
    ui::Color color = toUi(c.color ? *c.color : VendrelTheme::of(context).color("vendrel-focus-ring"));
    auto paint = make<ui::CustomPaint>(nullptr, keyedChild);
    auto radius = c.radius;
    double gap = c.gap, width = c.width;
    paint->foregroundPainter = [=](ui::Canvas& canvas, ui::Size size) {
      RingGeometry g = focusRingGeometry(size, radius, gap, width);
      canvas.strokeRRect(g.rect, ui::Radius::all(g.radius), color, width);
    };
    return paint;
  }

 private:
  ui::GlobalKey key_{"VendrelFocusRing"};
};

class AnimatedScaleState : public ui::State<AnimatedScale> {
 public:
  void initState() override {
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), component().duration, 0, 2,
                                                            component().scale);
    controller_->addListener([this] {
      if (mounted()) setState();
    });
  }
  void didUpdateComponent(const AnimatedScale& old) override {
    if (old.scale != component().scale) controller_->animateTo(component().scale, component().duration, component().curve);
  }
  void dispose() override { controller_.reset(); }
  ui::Child build(ui::BuildContext&) override {
    double s = controller_->value();
    return make<ui::Transform>(ui::Matrix::scaling(s, s), component().child);
  }

 private:
  std::unique_ptr<ui::AnimationController> controller_;
};

}  // namespace

PressHook& pressHook() {
  static PressHook hook;
  return hook;
}

RingGeometry focusRingGeometry(ui::Size size, std::optional<double> radius, double gap, double width) {
  ui::Rect rect = ui::Rect{0, 0, size.width, size.height}.inflate(gap + width / 2);
  double r = radius ? *radius + gap + width / 2 : std::min(rect.width, rect.height) / 2;
  return {rect, r};
}

std::unique_ptr<ui::StateBase> VendrelPressable::createState() const { return std::make_unique<PressableState>(); }
std::unique_ptr<ui::StateBase> VendrelFocusRing::createState() const { return std::make_unique<FocusRingState>(); }
std::unique_ptr<ui::StateBase> AnimatedScale::createState() const { return std::make_unique<AnimatedScaleState>(); }

}  // namespace vendrel
