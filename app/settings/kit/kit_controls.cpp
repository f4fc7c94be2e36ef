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

ui::Child KitSwitch::build(ui::BuildContext&) const {
  bool on = value;
  auto pressable =
      make<vendrel::VendrelPressable>([on](ui::BuildContext& ctx, const vendrel::PressState& state) {
        const auto& t = vendrel::VendrelTheme::of(ctx);
        constexpr double kWidth = 42, kHeight = 26, kInset = 3;
        ui::BoxDecoration track;
        track.fill = ui::Brush{on ? uiColor(t, "app-ink") : uiColor(t, "app-paper-3")};
        track.radius = ui::Radius::all(kHeight / 2);
        ui::BoxDecoration thumb;
        thumb.fill = ui::Brush{on ? uiColor(t, "app-paper") : uiColor(t, "app-paper")};
        thumb.radius = ui::Radius::all((kHeight - 2 * kInset) / 2);
        thumb.shadows.push_back({{0, 0, 0, 0.2}, {0, 1}, 2, 0});
        double knob = kHeight - 2 * kInset;
        auto dot = make<ui::SizedBox>(knob, knob, make<ui::DecoratedBox>(thumb));
        auto placed = make<ui::Align>(ui::Alignment{on ? 1.0 : -1.0, 0}, dot);
        ui::Child box = make<ui::SizedBox>(
            kWidth, kHeight,
            make<ui::DecoratedBox>(track, make<ui::Padding>(ui::EdgeInsets::all(kInset), placed)));
        if (state.disabled) box = make<ui::Opacity>(0.5, box);
        return make<vendrel::VendrelFocusRing>(state.focused, std::nullopt, 2, 2, std::nullopt, box);
      });
  if (onChanged) {
    auto changed = onChanged;
    pressable->onTap = [changed, on] { changed(!on); };
  }
  pressable->semanticLabel = tr(label);
  pressable->toggled = value;
  pressable->button = false;
  pressable->haptic = vendrel::HapticKind::selection;
  return pressable;
}

ui::Child KitSearchField::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  auto style = pageText(t, "md");
  auto field = make<ui::EditableText>(*controller, *focus, style);
  field->cursorColor = uiColor(t, "app-ink");
  field->selectionColor =
      vendrel::toUi(t.colorOf("color-mix(in srgb, var(--app-accent, #008b8a) 30%, transparent)"));
  auto changed = onChanged;
  field->onChanged = [changed](const std::string& text) {
    if (changed) changed(text);
  };
  // The placeholder keeps its place in the stack while hidden, so the field below keeps its state.
  PageTextOptions o;
  o.color = t.color("app-ink-3");
  auto hint =
      make<ui::Offstage>(!controller->text().empty(),
                         make<ui::ExcludeSemantics>(make<ui::Text>(tr(placeholder), pageText(t, "md", o))));
  auto stack = make<ui::Stack>(ui::Children{hint, field});
  auto magnifier = settingsIcon("search", 18, t.color("app-ink-3"));
  auto row = make<ui::Row>(ui::Children{make<ui::ExcludeSemantics>(magnifier),
                                        make<ui::SizedBox>(t.space(2), 0.0), make<ui::Expanded>(stack)});
  ui::BoxDecoration ground;
  ground.fill = ui::Brush{uiColor(t, "app-paper-2")};
  ground.radius = ui::Radius::all(t.radius("lg"));
  auto focusNode = focus;
  ui::GestureCallbacks taps;
  taps.onTap = [focusNode] { focusNode->requestFocus(); };
  ui::SemanticsProperties semantics;
  semantics.role = ui::SemanticsRole::textField;
  semantics.label = tr(placeholder);
  semantics.value = controller->text();
  semantics.focusable = true;
  semantics.onTap = [focusNode] { focusNode->requestFocus(); };
  return make<ui::Semantics>(
      semantics, make<ui::GestureDetector>(
                     taps,
                     make<ui::DecoratedBox>(
                         ground, make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(3), t.space(2)), row)),
                     ui::HitBehavior::opaque));
}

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
