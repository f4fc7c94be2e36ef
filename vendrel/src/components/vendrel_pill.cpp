#include "vendrel/src/components/vendrel_pill.h"

#include <string>

#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

// Token names live for the whole run: one table of the texts each tone builds.
struct ToneTokens {
  std::string soft, solid, border, text, contrast;
};
const ToneTokens& toneTokens(VendrelPillTone tone) {
  static const ToneTokens table[] = {
      {"", "", "", "", ""},
      {"vendrel-accent-soft", "vendrel-accent-solid", "vendrel-accent-border", "vendrel-accent-text",
       "vendrel-accent-contrast"},
      {"vendrel-success-soft", "vendrel-success-solid", "vendrel-success-border", "vendrel-success-text",
       "vendrel-success-contrast"},
      {"vendrel-warning-soft", "vendrel-warning-solid", "vendrel-warning-border", "vendrel-warning-text",
       "vendrel-warning-contrast"},
      {"vendrel-danger-soft", "vendrel-danger-solid", "vendrel-danger-border", "vendrel-danger-text",
       "vendrel-danger-contrast"},
  };
  return table[static_cast<int>(tone)];
}

}  // namespace

VendrelPill::Colors VendrelPill::colorsOf(VendrelPillTone tone, VendrelPillVariant variant) {
  bool neutral = tone == VendrelPillTone::neutral;
  const ToneTokens& t = toneTokens(tone);
  const char* softText = neutral ? "vendrel-text-muted" : t.text.c_str();
  switch (variant) {
    case VendrelPillVariant::soft:
      return {neutral ? "vendrel-hover" : t.soft.c_str(), nullptr, softText};
    case VendrelPillVariant::solid:
      return {neutral ? "vendrel-gray-9" : t.solid.c_str(), nullptr,
              neutral || tone == VendrelPillTone::accent ? "vendrel-accent-contrast" : t.contrast.c_str()};
    case VendrelPillVariant::outline:
      return {nullptr, neutral ? "vendrel-border-strong" : t.border.c_str(), softText};
  }
  return {nullptr, nullptr, softText};
}

ui::Child VendrelPill::build(ui::BuildContext& context) const {
  const Tokens& t = VendrelTheme::of(context);
  Colors colors = colorsOf(tone, variant);
  double hairline = t.len("vendrel-hairline");
  double radius = t.radius("full");
  TextStyle style = t.text("xs", t.color(colors.text), "medium");
  style.height = 1;
  ui::TextStyle textStyle = toUi(style);
  ui::Child text = styledLabel(label, textStyle);
  if (auto* plain = dynamic_cast<const ui::Text*>(text.get())) {
    auto single = make<ui::Text>(plain->text, textStyle);
    single->options.singleLine = true;
    single->options.ellipsis = true;
    text = single;
  }
  double side = t.space(2);
  ui::BoxDecoration box;
  if (colors.fill) box.fill = ui::Brush{toUi(t.color(colors.fill))};
  box.borderColor = colors.border ? toUi(t.color(colors.border)) : ui::Color{0, 0, 0, 0};
  box.borderWidth = hairline;
  box.radius = ui::Radius::all(radius);
  auto middle = make<ui::Align>(ui::Alignment::center(), text);
  middle->widthFactor = 1.0;
  auto content = make<ui::Padding>(ui::EdgeInsets::all(hairline),
                                   make<ui::Padding>(ui::EdgeInsets::symmetric(side, 0), middle));
  auto chip = make<ui::SizedBox>(std::nullopt, t.lenOf("1.375rem"), make<ui::DecoratedBox>(box, content));
  auto snug = make<ui::Align>(ui::Alignment::center(), chip);
  snug->widthFactor = 1.0;
  snug->heightFactor = 1.0;
  return make<VendrelBackdrop>(radius, false, snug);
}

}  // namespace vendrel
