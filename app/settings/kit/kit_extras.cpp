#include "app/settings/kit/kit_extras.h"

#include <algorithm>
#include <cmath>

#include "app/settings/kit/app_colors.h"
#include "app/settings/kit/page_text.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/kit/settings_finder.h"
#include "app/settings/kit/translated.h"
#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings {

namespace ui = engine::ui;
using vendrel::make;

namespace {

constexpr double kPi = 3.14159265358979323846;

ui::Child column(ui::Children children, ui::CrossAxisAlignment cross = ui::CrossAxisAlignment::center) {
  auto c = make<ui::Column>(std::move(children));
  c->crossAxisAlignment = cross;
  c->mainAxisSize = ui::MainAxisSize::min;
  return c;
}

}  // namespace

ui::Child SettingsCallout::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  bool inPane = SettingsPaneScope::maybeOf(context) != nullptr;
  PageTextOptions o;
  o.height = "vendrel-leading-sm";
  ui::Children row;
  if (!icon.empty()) {
    row.push_back(settingsIcon(icon, 18, inPane ? settingsHue(t) : t.color("app-ink")));
    row.push_back(make<ui::SizedBox>(t.space(3), 0.0));
  }
  row.push_back(make<ui::Expanded>(make<ui::Text>(tr(text), pageText(t, "sm", o))));
  if (action) {
    row.push_back(make<ui::SizedBox>(t.space(3), 0.0));
    row.push_back(action);
  }
  ui::BoxDecoration box;
  box.fill = ui::Brush{uiColor(t, "app-paper-2")};
  box.radius = ui::Radius::all(t.radius("lg"));
  box.borderColor = uiColor(t, "app-rule");
  box.borderWidth = t.len("vendrel-hairline");
  ui::Child out =
      make<ui::DecoratedBox>(box, make<ui::Padding>(ui::EdgeInsets::all(t.space(3)), make<ui::Row>(row)));
  return inPane ? make<SettingsRise>(0, out) : out;
}

ui::Child SettingsEmpty::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  bool inPane = SettingsPaneScope::maybeOf(context) != nullptr;
  double tile = t.lenOf("2.75rem");
  ui::BoxDecoration tileBox;
  tileBox.fill = ui::Brush{inPane ? vendrel::toUi(settingsHueWash(t)) : uiColor(t, "app-paper-3")};
  tileBox.radius = ui::Radius::all(t.radius("lg"));
  auto iconTile = make<ui::SizedBox>(
      tile, tile,
      make<ui::DecoratedBox>(
          tileBox, make<ui::Center>(settingsIcon(icon, 20, inPane ? settingsHue(t) : t.color("app-ink")))));
  PageTextOptions titleStyle;
  titleStyle.weight = "medium";
  auto titleText = make<ui::Text>(tr(title), pageText(t, "1rem", titleStyle));
  titleText->options.align = ui::TextAlign::center;
  PageTextOptions detailStyle;
  detailStyle.height = "vendrel-leading-sm";
  detailStyle.color = t.color("app-ink-2");
  auto detailText = make<ui::Text>(tr(detail), pageText(t, "sm", detailStyle));
  detailText->options.align = ui::TextAlign::center;
  double gap = t.space(2);
  ui::Children parts{iconTile, make<ui::SizedBox>(0.0, gap), titleText, make<ui::SizedBox>(0.0, gap),
                     detailText};
  if (action) {
    parts.push_back(make<ui::SizedBox>(0.0, gap));
    auto word = make<SettingsWord>(action->label, action->onPress);
    word->color = t.color("app-ink");
    parts.push_back(word);
  }
  ui::BoxDecoration card;
  card.fill = ui::Brush{uiColor(t, "app-paper-2")};
  card.radius = ui::Radius::all(t.radius("lg"));
  ui::Child out = make<ui::DecoratedBox>(
      card,
      make<ui::Padding>(ui::EdgeInsets::symmetric(t.space(4), t.space(6)), make<ui::Center>(column(parts))));
  return inPane ? make<SettingsRise>(0, out) : out;
}

ui::Child SettingsWord::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  std::string text = tr(label);
  auto colour = color;
  double least = minHeight.value_or(t.space(12));
  ui::EdgeInsets pad = padding.value_or(ui::EdgeInsets{0, t.space(2), 0, t.space(2)});
  auto pressable = make<vendrel::VendrelPressable>(
      [text, colour, least, pad](ui::BuildContext& ctx, const vendrel::PressState& state) -> ui::Child {
        const auto& tk = vendrel::VendrelTheme::of(ctx);
        PageTextOptions o;
        o.weight = "semibold";
        o.color = state.disabled ? tk.color("vendrel-text-subtle") : colour.value_or(tk.color("app-ink"));
        auto word = make<ui::Text>(text, pageText(tk, "1rem", o));
        auto box =
            make<ui::ConstrainedBox>(ui::Constraints{0, ui::kInfinity, least, ui::kInfinity},
                                     make<ui::Align>(ui::Alignment::center(), make<ui::Padding>(pad, word)));
        return make<vendrel::VendrelFocusRing>(state.focused, tk.radius("sm"), 2, 2, std::nullopt, box);
      });
  pressable->onTap = onPress;
  pressable->haptic = haptic;
  pressable->semanticLabel = text;
  return pressable;
}

ui::Child rowAction(const std::string& label, std::function<void()> onPress, bool busy) {
  auto word = make<SettingsWord>(label, busy ? nullptr : std::move(onPress));
  return make<vendrel::BuildHere>([word](ui::BuildContext& context) -> ui::Child {
    const auto& t = vendrel::VendrelTheme::of(context);
    auto copy = make<SettingsWord>(*word);
    copy->minHeight = t.space(10);
    copy->padding = ui::EdgeInsets{t.space(1), t.space(2), t.space(1), t.space(2)};
    return copy;
  });
}

UsageShares usageShares(long long used, long long quota, long long extra) {
  UsageShares s;
  double total = static_cast<double>(quota) + static_cast<double>(extra);
  if (total < 1) return s;
  s.over = used >= total;
  s.used = std::min<double>(used, quota) / total;
  s.extra = std::clamp<double>(static_cast<double>(used) - quota, 0.0, static_cast<double>(extra)) / total;
  if (extra >= 1) s.mark = quota / total;
  return s;
}

ui::Child UsageMeter::build(ui::BuildContext& context) const {
  const auto& t = vendrel::VendrelTheme::of(context);
  auto shares = usageShares(used, quota, extra);
  double stroke = 0.09 * size;
  auto track = uiColor(t, "app-paper-3");
  auto usedColour = vendrel::toUi(shares.over ? AppColors::danger(t) : settingsHue(t));
  auto extraColour = vendrel::toUi(shares.over ? AppColors::danger(t) : AppColors::info(t));
  auto markColour = uiColor(t, "app-ink-3");
  bool rtl = vendrel::VendrelDirectionality::isRightToLeft(context);
  auto ring = make<ui::CustomPaint>(
      [shares, stroke, track, usedColour, extraColour, markColour, rtl](ui::Canvas& canvas, ui::Size box) {
        cairo_t* cr = canvas.cairo();
        double side = std::min(box.width, box.height) - stroke;
        double R = side / 2;
        double cx = box.width / 2, cy = box.height / 2;
        double s = rtl ? -1 : 1;
        cairo_save(cr);
        cairo_set_line_width(cr, stroke);
        cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
        cairo_set_source_rgba(cr, track.r, track.g, track.b, track.a);
        cairo_stroke(cr);
        double u = std::clamp(shares.used, 0.0, 1.0);
        double x = std::clamp(shares.extra, 0.0, 1 - u);
        double g = s * u * 2 * kPi;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        auto arc = [&](double from, double sweep, const ui::Color& c) {
          if (sweep >= 0)
            cairo_arc(cr, cx, cy, R, from, from + sweep);
          else
            cairo_arc_negative(cr, cx, cy, R, from, from + sweep);
          cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
          cairo_stroke(cr);
        };
        if (x > 0) arc(g - kPi / 2, s * x * 2 * kPi, extraColour);
        if (u > 0) arc(-kPi / 2, g, usedColour);
        if (shares.mark && *shares.mark > 0 && *shares.mark < 1) {
          double theta = s * *shares.mark * 2 * kPi - kPi / 2;
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
          cairo_set_line_width(cr, std::max(0.18 * stroke, 1.5));
          cairo_move_to(cr, cx + std::cos(theta) * (R - 0.9 * stroke),
                        cy + std::sin(theta) * (R - 0.9 * stroke));
          cairo_line_to(cr, cx + std::cos(theta) * (R + 0.9 * stroke),
                        cy + std::sin(theta) * (R + 0.9 * stroke));
          cairo_set_source_rgba(cr, markColour.r, markColour.g, markColour.b, markColour.a);
          cairo_stroke(cr);
        }
        cairo_restore(cr);
      },
      nullptr, ui::Size{size, size});
  PageTextOptions figure;
  figure.weight = "semibold";
  figure.tabular = true;
  PageTextOptions caption;
  caption.color = t.color("app-ink-2");
  auto figureText = make<ui::Text>(words.figure, pageText(t, "xl", figure));
  figureText->options.align = ui::TextAlign::center;
  auto captionText = make<ui::Text>(words.caption, pageText(t, "sm", caption));
  captionText->options.align = ui::TextAlign::center;
  auto middle = make<ui::Padding>(ui::EdgeInsets::all(0.16 * size),
                                  make<ui::Center>(column({figureText, captionText})));
  auto stack = make<ui::Stack>(ui::Children{ring, ui::Positioned::fill(middle)});
  ui::Child gauge = make<ui::SizedBox>(size, size, stack);
  if (!label) return gauge;
  ui::SemanticsProperties semantics;
  semantics.container = true;
  semantics.label = *label;
  return make<ui::Semantics>(semantics, make<ui::ExcludeSemantics>(gauge));
}

MenuRoom MenuRoom::of(ui::Rect screen, ui::Rect anchor) {
  double below = screen.bottom() - 8 - (anchor.bottom() + 8);
  double above = anchor.top - 8 - (screen.top + 8) - 1;
  MenuRoom room;
  room.below = below >= above;
  room.room = std::max(0.0, std::max(below, above));
  room.width = std::max(0.0, screen.width - 16);
  return room;
}

double HeroDot::opacityAt(double v) {
  const ui::Curve easeInOut = ui::Curve::easeInOut();
  double e = v < 0.5 ? easeInOut.transform(2 * v) : 1 - easeInOut.transform(2 * (v - 0.5));
  return 1 - 0.7 * e;
}

namespace {

class HeroDotState : public ui::State<HeroDot> {
 public:
  void initState() override {
    beat_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(1600));
    beat_->addListener([this] { setState(); });
    beat_->addStatusListener([this](ui::AnimationStatus status) {
      if (status == ui::AnimationStatus::completed && beating()) {
        beat_->setValue(0);
        beat_->forward();
      }
    });
  }
  void didChangeDependencies() override { sync(); }
  void didUpdateComponent(const HeroDot&) override { sync(); }
  void dispose() override { beat_.reset(); }
  ui::Child build(ui::BuildContext& context) override {
    const auto& t = vendrel::VendrelTheme::of(context);
    double d = t.lenOf("0.5rem");
    ui::BoxDecoration dot;
    dot.fill = ui::Brush{uiColor(t, "app-ink")};
    dot.radius = ui::Radius::all(d / 2);
    return make<ui::ExcludeSemantics>(make<ui::Opacity>(
        HeroDot::opacityAt(beat_->value()), make<ui::SizedBox>(d, d, make<ui::DecoratedBox>(dot))));
  }

 private:
  bool beating() {
    auto tokens = vendrel::VendrelTheme::maybeOf(context());
    bool still = root().media().reduceMotion || (tokens && tokens->reducedMotion());
    return mounted() && component().pulse && !still;
  }
  void sync() {
    if (beating()) {
      if (!beat_->isAnimating()) beat_->forward();
    } else if (beat_->isAnimating() || beat_->value() != 0) {
      beat_->stop();
      beat_->setValue(0);
    }
  }
  std::unique_ptr<ui::AnimationController> beat_;
};

}  // namespace

std::unique_ptr<ui::StateBase> HeroDot::createState() const {
  return std::make_unique<HeroDotState>();
}

}  // namespace settings
