#include "vendrel/src/components/kit_text.h"

#include "engine/ui/text_components.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/tokens/line_box.h"

namespace vendrel {

TextStyle kitFont(const Tokens& tokens, Color color, double size, const std::string& weight,
                  double letterSpacing) {
  TextStyle style;
  std::vector<std::string> families = tokens.families("vendrel-font-sans");
  if (!families.empty()) style.family = families.front();
  if (families.size() >= 2) style.fallbacks = std::vector<std::string>(families.begin() + 1, families.end());
  style.weight = tokens.weight(weight);
  style.variations = {FontVariation{"wght", tokens.len("vendrel-font-weight-" + weight)}};
  style.color = color;
  style.fontSize = size;
  style.letterSpacing = letterSpacing;
  style.evenLeading = true;
  if (auto line = normalLineHeight(style, tokens.css().textDpr); line && size > 0)
    style.height = *line / size;
  return style;
}

const ui::TextStyle* VendrelDefaultTextStyle::maybeOf(ui::BuildContext& context) {
  auto* scope = context.dependOn<VendrelDefaultTextStyle>();
  return scope ? &scope->style : nullptr;
}

double inheritedFontSize(ui::BuildContext& context) {
  const ui::TextStyle* style = VendrelDefaultTextStyle::maybeOf(context);
  return style ? style->size : 16;
}

ui::Child styledLabel(const ui::Child& label, const ui::TextStyle& style) {
  if (!label) return label;
  if (auto* text = dynamic_cast<const ui::Text*>(label.get())) {
    auto restyled = make<ui::Text>(text->text, style);
    restyled->options = text->options;
    restyled->key = text->key;
    return restyled;
  }
  Color ink{style.color.r, style.color.g, style.color.b, style.color.a};
  return make<VendrelDefaultTextStyle>(style, make<VendrelTextInk>(ink, label));
}

}  // namespace vendrel
