#pragma once

#include <string>

#include "engine/ui/component.h"
#include "engine/ui/text.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// The kit's text style: the sans family of the tokens with its fallbacks, the weight both as a weight and
// as a "wght" variation, and the snapped natural line height of that face.
TextStyle kitFont(const Tokens& tokens, Color color, double size, const std::string& weight = "regular",
                  double letterSpacing = 0);

// The text style that text without a style of its own takes in a subtree.
class VendrelDefaultTextStyle : public ui::InheritedComponent {
 public:
  VendrelDefaultTextStyle(ui::TextStyle style, ui::Child child)
      : InheritedComponent(std::move(child)), style(std::move(style)) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return !(static_cast<const VendrelDefaultTextStyle&>(old).style == style);
  }
  ui::TextStyle style;
  static const ui::TextStyle* maybeOf(ui::BuildContext& context);
};

// The font size of the ambient default text style, 16 where there is none.
double inheritedFontSize(ui::BuildContext& context);

// A label element in a style: a plain text is drawn again in it; anything else is put under it as the
// default style (and its colour as the ink of icons).
ui::Child styledLabel(const ui::Child& label, const ui::TextStyle& style);

}  // namespace vendrel
