#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/render_component.h"
#include "vendrel/src/tokens/color.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelColorPickerSize { sm, md, lg };

// Picks an opaque colour in OKLCH with three sliders whose tracks show what they would give, a preview
// with an editable hex text, optional preset swatches and a note when the colour lies outside what a
// screen can show. Reports "#RRGGBB" on every change and once more when a change is finished.
class VendrelColorPicker : public ui::StatefulComponent {
 public:
  VendrelColorPicker() = default;
  std::unique_ptr<ui::StateBase> createState() const override;

  // "#" and six upper-case hexadecimal digits; alpha is dropped.
  static std::string hexOf(const Color& color);
  // A hex text ("#" optional, surrounding blanks allowed) as an opaque colour; none unless six digits.
  static std::optional<Color> parseHex(const std::string& text);

  static constexpr const char* kFallback = "#5B7CFA";
  static constexpr const char* kGamutNote = "Outside sRGB: shown as the nearest colour a screen can draw.";

  std::optional<std::string> value;
  std::string defaultValue;
  std::function<void(const std::string&)> onChanged;
  std::function<void(const std::string&)> onCommit;
  std::vector<std::string> swatches;
  VendrelColorPickerSize size = VendrelColorPickerSize::md;
};

// Children in lines, wrapping to the next line when the width runs out.
class WrapRow : public ui::RenderComponent {
 public:
  WrapRow(double spacing, double runSpacing, ui::Children children)
      : RenderComponent(std::move(children)), spacing(spacing), runSpacing(runSpacing) {}
  double spacing, runSpacing;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
};

}  // namespace vendrel
