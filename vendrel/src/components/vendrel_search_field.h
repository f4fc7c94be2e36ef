#pragma once

#include <functional>
#include <optional>
#include <string>

#include "vendrel/src/components/vendrel_field_core.h"

namespace vendrel {

// A medium field with a magnifier at the start and, while it holds text, a round clear button at the
// end. Controlled when `value` is given; `onKey` sees key presses and repeats before the text does.
class VendrelSearchField : public ui::StatelessComponent {
 public:
  VendrelSearchField() = default;
  ui::Child build(ui::BuildContext& context) const override;

  // The clear button's label in a language, English where the kit has none.
  static std::string clearLabel(const std::string& languageCode);

  std::optional<std::string> value;
  std::function<void(const std::string&)> onChanged;
  std::optional<std::string> placeholder;
  VendrelFieldSize size = VendrelFieldSize::md;  // drawn at md whatever is asked
  ui::TextEditingController* controller = nullptr;
  ui::FocusNode* focusNode = nullptr;
  bool autofocus = false;
  ui::TextCapitalization capitalization = ui::TextCapitalization::sentences;
  bool autocorrect = true;
  std::function<ui::KeyResult(const ui::KeyEvent&)> onKey;
  std::function<void(const std::string&)> onSubmitted;
  std::function<void()> onEditingComplete;
  std::optional<std::string> semanticLabel;
  std::optional<bool> semanticExpanded;
  std::optional<std::string> semanticControl;
};

enum class SearchGlyph { search, clear };

// A glyph of the search field drawn with strokes on a 16-unit grid scaled to the box.
class SearchGlyphPaint : public ui::StatelessComponent {
 public:
  SearchGlyphPaint(SearchGlyph glyph, ui::Color color, double size)
      : glyph(glyph), color(color), size(size) {}
  ui::Child build(ui::BuildContext& context) const override;
  // The magnifier's lens sits above the middle of its box by this share of the box (the handle hangs
  // below it).
  static constexpr double lensAboveMiddle = (8.0 - 7.0) / 16.0;
  SearchGlyph glyph;
  ui::Color color;
  double size;
};

}  // namespace vendrel
