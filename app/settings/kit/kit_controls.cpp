#include "app/settings/kit/kit_controls.h"

#include <algorithm>
#include <cmath>

#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/translated.h"
#include "engine/ui/animation.h"
#include "engine/ui/element.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

class PickState : public ui::State<Pick> {
 public:
  void initState() override {
    run_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(150), 0, 1,
                                                     component().chosen ? 1.0 : 0.0);
    run_->addListener([this] { setState(); });
  }
  void didUpdateComponent(const Pick& old) override {
    if (old.chosen == component().chosen) return;
    auto tokens = vendrel::VendrelTheme::maybeOf(context());
    bool still = root().media().reduceMotion || (tokens && tokens->reducedMotion());
    double target = component().chosen ? 1 : 0;
    if (still) {
      run_->setValue(target);
    } else {
      ui::Micros duration = ui::ms(150);
      if (tokens) {
        try {
          duration = vendrel::toUi(tokens->duration("vendrel-duration-fast"));
        } catch (const std::exception&) {
        }
      }
      run_->animateTo(target, duration, ui::Curve::easeOut());
    }
  }
  void dispose() override { run_.reset(); }

  ui::Child build(ui::BuildContext& context) override {
    const auto& t = vendrel::VendrelTheme::of(context);
    double tv = run_->value();
    auto a = t.color("app-ink-3");
    auto b = t.color("app-ink");
    ui::Color ring{a.r + (b.r - a.r) * tv, a.g + (b.g - a.g) * tv, a.b + (b.b - a.b) * tv,
                   a.a + (b.a - a.a) * tv};
    ui::Color dot = vendrel::toUi(b);
    double w = t.lenOf("0.3rem") * tv + 2;
    double side = t.lenOf("1.25rem");
    auto mark = make<ui::CustomPaint>(
        [ring, dot, w](ui::Canvas& canvas, ui::Size size) {
          double r = std::min(size.width, size.height) / 2;
          ui::Offset c{size.width / 2, size.height / 2};
          cairo_t* cr = canvas.cairo();
          if (w > 2) {
            cairo_arc(cr, c.x, c.y, r - 2 - (w - 2) / 2, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, dot.r, dot.g, dot.b, dot.a);
            cairo_set_line_width(cr, w - 2);
            cairo_stroke(cr);
          }
          cairo_arc(cr, c.x, c.y, r - 1, 0, 2 * M_PI);
          cairo_set_source_rgba(cr, ring.r, ring.g, ring.b, ring.a);
          cairo_set_line_width(cr, 2);
          cairo_stroke(cr);
        },
        nullptr, ui::Size{side, side});
    double area = t.space(10);
    bool disabled = component().disabled;
    auto pick = component().onPick;
    auto pressable = make<vendrel::VendrelPressable>(
        [mark, area, disabled](ui::BuildContext& ctx, const vendrel::PressState& state) -> ui::Child {
          ui::Child box = make<ui::SizedBox>(area, area, make<ui::Center>(mark));
          if (disabled) box = make<ui::Opacity>(0.4, box);
          return make<vendrel::VendrelFocusRing>(state.focused, std::nullopt, 2, 2,
                                                 vendrel::VendrelTheme::of(ctx).color("app-ink"), box);
        });
    if (!disabled) pressable->onTap = pick;
    pressable->haptic = vendrel::HapticKind::selection;
    pressable->skipSemantics = true;
    ui::SemanticsProperties semantics;
    semantics.role = ui::SemanticsRole::checkbox;
    semantics.label = tr(component().label);
    semantics.checked = component().chosen;
    semantics.enabled = !disabled;
    semantics.inMutuallyExclusiveGroup = true;
    semantics.focusable = !disabled;
    if (!disabled && pick) semantics.onTap = pick;
    double outer = area - 2 * t.space(2);
    return make<ui::SizedBox>(
        outer, outer,
        make<ui::Center>(make<ui::SizedBox>(area, area, make<ui::Semantics>(semantics, pressable))));
  }

 private:
  std::unique_ptr<ui::AnimationController> run_;
};

}  // namespace

std::unique_ptr<ui::StateBase> Pick::createState() const {
  return std::make_unique<PickState>();
}

ui::Child KitSlider::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  double share = max > 0 ? std::clamp(value / max, 0.0, 1.0) : 0;
  auto ink = uiColor(t, "app-ink");
  auto track = uiColor(t, "app-paper-3");
  auto paint = make<ui::CustomPaint>(
      [share, ink, track](ui::Canvas& canvas, ui::Size size) {
        double y = size.height / 2;
        double knob = 9;
        double left = knob, right = size.width - knob;
        double x = left + (right - left) * share;
        canvas.fillRRect({left, y - 2, right - left, 4}, ui::Radius::all(2), track);
        canvas.fillRRect({left, y - 2, x - left, 4}, ui::Radius::all(2), ink);
        ui::Path dot;
        dot.addOval({x - knob, y - knob, 2 * knob, 2 * knob});
        canvas.fillPath(dot, ink);
      },
      make<ui::SizedBox>(std::nullopt, 32.0));
  auto changed = onChanged;
  double top = max;
  ui::BuildContext* where = &context;
  auto at = [changed, top, where](double x) {
    double width = where->size().width;
    if (!changed || width <= 18) return;
    changed(std::clamp((x - 9) / (width - 18), 0.0, 1.0) * top);
  };
  ui::GestureCallbacks gestures;
  gestures.onTapDown = [at](const ui::TapDetails& d) { at(d.localPosition.x); };
  gestures.dragAxis = ui::DragAxis::horizontal;
  gestures.onDragUpdate = [at](const ui::DragUpdate& d) { at(d.localPosition.x); };
  ui::SemanticsProperties semantics;
  semantics.role = ui::SemanticsRole::slider;
  semantics.label = tr(label);
  semantics.value = std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
  double current = value;
  double step = max / 20;
  if (changed) {
    semantics.onIncrease = [changed, current, step, top] { changed(std::min(top, current + step)); };
    semantics.onDecrease = [changed, current, step] { changed(std::max(0.0, current - step)); };
  }
  return make<ui::Semantics>(semantics, make<ui::GestureDetector>(gestures, paint, ui::HitBehavior::opaque));
}

}  // namespace settings
