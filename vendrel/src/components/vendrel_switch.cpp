#include "vendrel/src/components/vendrel_switch.h"

#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/animated_colors.h"
#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/spring_motion.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

// Sizes as CSS lengths, so they follow the root font size like the rest of the kit.
struct SwitchMetrics {
  const char* trackWidth;
  const char* trackHeight;
  const char* inner;
  const char* thumb;
};
SwitchMetrics metricsOf(VendrelSwitchSize size) {
  if (size == VendrelSwitchSize::sm) return {"2.5rem", "1.5rem", "0.125rem", "1.25rem"};
  return {"2.75rem", "1.625rem", "0.125rem", "1.375rem"};
}

// A position this close to its rest counts as arrived.
constexpr double kSettleTolerance = 0.5;

class SwitchState : public ui::State<VendrelSwitch> {
 public:
  void initState() override {
    target_ = rest();
    motion_ = std::make_unique<SpringMotion>(root().scheduler(), target_, [this] {
      if (mounted()) setState();
    });
  }
  void didUpdateComponent(const VendrelSwitch&) override { settle(); }
  void dispose() override { motion_.reset(); }

  ui::Child build(ui::BuildContext& context) override {
    const VendrelSwitch& c = component();
    const Tokens& t = VendrelTheme::of(context);
    bool rtl = VendrelDirectionality::isRightToLeft(context);
    double radius = t.radius("full");
    SwitchMetrics m = metricsOf(c.size);
    double trackWidth = t.lenOf(m.trackWidth), trackHeight = t.lenOf(m.trackHeight);
    double inner = t.lenOf(m.inner), thumbSize = t.lenOf(m.thumb);

    std::optional<Color> paper;
    if (auto* overrides = VendrelOverrides::maybeOf(context); overrides && overrides->paper)
      paper = overrides->paper(t);
    Color thumbFill = paper ? *paper : t.colorOf("oklch(0.995 0 0)");
    std::vector<CssShadow> layers = cssShadowsOf(
        t, "inset 0 var(--vendrel-hairline) 0 var(--vendrel-glass-highlight), var(--vendrel-shadow-2)");
    std::vector<CssShadow> outer, inset;
    for (const CssShadow& s : layers)
      (s.inset ? inset : outer).push_back(s);
    ui::BoxDecoration thumbBox;
    thumbBox.fill = ui::Brush{toUi(thumbFill)};
    thumbBox.radius = ui::Radius::all(radius);
    ui::Child thumb =
        make<ui::SizedBox>(thumbSize, thumbSize,
                           make<ui::DecoratedBox>(thumbBox, make<VendrelInsetShadows>(inset, thumbSize / 2)));
    thumb = make<VendrelOuterShadows>(outer, thumbSize / 2, thumb);
    double shift = motion_->value() * (rtl ? -1 : 1);
    thumb = make<ui::Transform>(ui::Matrix::translation({shift, 0}), thumb);

    ui::Color on = toUi(t.color("vendrel-accent-solid")), off = toUi(t.color("vendrel-border"));
    ui::Child thumbAligned = make<ui::Align>(ui::Alignment{rtl ? 1.0 : -1.0, 0}, thumb);
    auto track = make<AnimatedColors>(
        std::vector<ui::Color>{c.value ? on : off}, toUi(t.duration("vendrel-duration-fast")),
        toUi(t.curve("vendrel-ease-out")), [=](const std::vector<ui::Color>& colors) -> ui::Child {
          ui::BoxDecoration box;
          box.fill = ui::Brush{colors[0]};
          box.radius = ui::Radius::all(radius);
          return make<ui::SizedBox>(
              trackWidth, trackHeight,
              make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::all(inner), thumbAligned)));
        });

    ui::Child label = c.label;
    ui::TextStyle labelStyle = toUi(labelStyleOf(t));
    double gap = t.space(2);
    auto pressable = make<VendrelPressable>(
        [track, label, labelStyle, gap](ui::BuildContext&, const PressState& state) -> ui::Child {
          ui::Children row{make<VendrelFocusRing>(state.focused, std::nullopt, 2, 2, std::nullopt, track)};
          if (label) {
            row.push_back(make<ui::SizedBox>(gap, 0.0));
            row.push_back(make<ui::Flexible>(styledLabel(label, labelStyle)));
          }
          auto line = make<ui::Row>(row);
          line->mainAxisSize = ui::MainAxisSize::min;
          return line;
        });
    if (!c.disabled) pressable->onTap = [this] { toggle(); };
    pressable->haptic = HapticKind::selection;
    pressable->semanticLabel = c.semanticLabel;
    pressable->button = false;
    pressable->toggled = c.value;
    pressable->focusable = true;
    pressable->skipSemantics = true;

    // One toggle node for the whole control, label included.
    ui::SemanticsProperties props;
    props.role = ui::SemanticsRole::toggle;
    props.label = c.semanticLabel.value_or("");
    props.toggled = c.value;
    props.enabled = !c.disabled;
    props.focusable = !c.disabled;
    if (!c.disabled) props.onTap = [this] { toggle(); };
    return make<ui::Semantics>(
        props, make<ui::MergeSemantics>(make<ui::Opacity>(c.disabled ? 0.5 : 1.0, pressable)));
  }

 private:
  double rest() const { return component().value ? VendrelSwitch::travelOf(component().size) : 0; }

  // Only the kit's own text settings of the small text style: colour, size, weight, spacing and faces.
  static TextStyle labelStyleOf(const Tokens& t) {
    TextStyle full = t.text("sm");
    TextStyle style;
    style.color = full.color;
    style.fontSize = full.fontSize;
    style.weight = full.weight;
    style.letterSpacing = full.letterSpacing;
    style.variations = full.variations;
    style.family = full.family;
    style.fallbacks = full.fallbacks;
    return style;
  }

  void toggle() {
    if (component().onChanged) {
      auto changed = component().onChanged;
      changed(!component().value);
    }
    if (mounted()) settle();
  }

  void settle() {
    double r = rest();
    if (r == target_) return;
    target_ = r;
    if (VendrelTheme::of(context()).reducedMotion())
      motion_->jumpTo(r);
    else
      motion_->springTo(r, Spring::snappy, kSettleTolerance);
  }

  std::unique_ptr<SpringMotion> motion_;
  double target_ = 0;
};

}  // namespace

std::unique_ptr<ui::StateBase> VendrelSwitch::createState() const {
  return std::make_unique<SwitchState>();
}

}  // namespace vendrel
