#include "vendrel/src/components/vendrel_search_field.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

#include "engine/ui/semantics.h"
#include "engine/ui/text.h"
#include "vendrel/src/components/animated_colors.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_input.h"
#include "vendrel/src/components/vendrel_locale.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

// The clear circle is one and a half glyphs across; the glyph is two thirds of the field's 20 px circle.
constexpr double kClearCircle = 19.99995;
constexpr double kClearGlyph = 13.3333;

ui::Child clearButton(std::function<void()> onPress, const std::string& label) {
  auto pressable =
      make<VendrelPressable>([](ui::BuildContext& context, const PressState& state) -> ui::Child {
        const Tokens& t = VendrelTheme::of(context);
        ui::Color sunken = toUi(t.color("vendrel-surface-sunken"));
        ui::Color fill = state.hovered ? sunken : sunken.withAlpha(0);
        ui::Color ink =
            toUi(t.color(state.hovered || state.focused ? "vendrel-text" : "vendrel-text-subtle"));
        auto colors = make<AnimatedColors>(
            std::vector<ui::Color>{fill, ink}, toUi(t.duration("vendrel-duration-fast")),
            toUi(t.curve("vendrel-ease-out")), [](const std::vector<ui::Color>& c) -> ui::Child {
              auto glyph = make<SearchGlyphPaint>(SearchGlyph::clear, c[1], kClearGlyph);
              ui::BoxDecoration circle;
              circle.fill = ui::Brush{c[0]};
              circle.radius = ui::Radius::all(kClearCircle / 2);
              return make<ui::SizedBox>(kClearCircle, kClearCircle,
                                        make<ui::DecoratedBox>(circle, make<ui::Center>(glyph)));
            });
        KitBoxPainter ring;
        ring.radius = t.radius("full");
        if (state.focused) {
          ring.ring = toUi(t.color("vendrel-accent-soft"));
          ring.ringWidth = 3;
        }
        return make<KitBox>(ring, colors);
      });
  pressable->onTap = std::move(onPress);
  pressable->haptic = HapticKind::light;
  pressable->semanticLabel = label;
  pressable->button = true;
  pressable->focusable = true;
  return pressable;
}

// How far below the middle of a line box the middle of its lowercase letters sits, read from the ink
// of an "x" in the font: the line box is centred in the field, but the letters a person types sit
// lower in it (the ascent is taller than the descent), and the magnifier belongs beside the letters.
double lowercaseMiddleBelowLineMiddle(const ui::TextStyle& style) {
  using Key = std::tuple<std::string, double, int, int>;
  static std::map<Key, double> measured;
  Key key{style.family, style.size, style.weight, ui::Fonts::generation()};
  auto found = measured.find(key);
  if (found != measured.end()) return found->second;
  ui::TextStyle ink = style;
  ink.color = ui::Color{0, 0, 0, 1};
  ui::Paragraph::Options options;
  options.singleLine = true;
  ui::Paragraph x("x", ink, options);
  x.layout(ui::kInfinity);
  int width = static_cast<int>(std::ceil(x.width())) + 2;
  int height = static_cast<int>(std::ceil(x.height())) + 2;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  x.paint(cr, {1, 1});
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int top = -1, bottom = -1;
  for (int row = 0; row < height; ++row) {
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(data + row * stride);
    for (int col = 0; col < width; ++col)
      if ((pixels[col] >> 24) > 0x40) {
        if (top < 0) top = row;
        bottom = row + 1;
        break;
      }
  }
  cairo_surface_destroy(surface);
  // A font without an "x" leaves the glyph on the line box's middle.
  double below = top < 0 ? 0.0 : (top + bottom) / 2.0 - 1 - x.height() / 2;
  measured[key] = below;
  return below;
}

}  // namespace

std::string VendrelSearchField::clearLabel(const std::string& languageCode) {
  static const std::map<std::string, std::string> kLabels{
      {"en", "Clear search"},  {"es", "Borrar búsqueda"}, {"fr", "Effacer la recherche"},
      {"de", "Suche löschen"}, {"ja", "検索をクリア"},    {"pt", "Limpar pesquisa"},
      {"zh", "清空搜索"},      {"ar", "مسح البحث"}};
  return sayIn(kLabels, languageCode);
}

ui::Child VendrelSearchField::build(ui::BuildContext& context) const {
  const Tokens& tokens = VendrelTheme::of(context);
  auto field = make<VendrelFieldCore>(&VendrelInput::lookOf);
  field->size = VendrelFieldSize::md;
  field->leadingInset = field->trailingInset = tokens.space(8);
  field->value = value;
  field->defaultValue = "";
  field->onChanged = onChanged;
  field->controller = controller;
  field->focusNode = focusNode;
  field->placeholder = placeholder;
  field->autofocus = autofocus;
  ui::TextInputConfig config;
  config.purpose = ui::TextInputPurpose::freeForm;
  config.capitalization = capitalization;
  config.autocorrect = autocorrect;
  config.suggestions = true;
  config.autofillHints = std::vector<std::string>{};
  field->input = config;
  field->onSubmitted = onSubmitted;
  field->onEditingComplete = onEditingComplete;
  if (onKey) {
    auto handler = onKey;
    field->onKeyEvent = [handler](const ui::KeyEvent& e) {
      if (e.type == ui::KeyType::up) return ui::KeyResult::ignored;
      return handler(e);
    };
  }
  field->semanticLabel = semanticLabel;
  field->semanticExpanded = semanticExpanded;
  if (semanticControl) field->semanticControls = {*semanticControl};
  std::string clear = clearLabel(VendrelLocale::languageOf(context));
  VendrelFieldSize fieldSize = field->size;
  field->overlay = [clear, fieldSize](ui::BuildContext& context, VendrelFieldHandle& handle) {
    const Tokens& t = VendrelTheme::of(context);
    bool rtl = VendrelDirectionality::isRightToLeft(context);
    ui::Children slots;
    double size = inheritedFontSize(context);
    auto glyph = make<SearchGlyphPaint>(SearchGlyph::search, toUi(t.color("vendrel-text-subtle")), size);
    // The lens, not the handle, is what reads as the glyph: its middle goes on the letters' middle.
    ui::TextStyle text =
        toUi(kitFont(t, t.color("vendrel-text"), VendrelFieldCore::fontSizeOf(t, fieldSize)));
    double shift = lowercaseMiddleBelowLineMiddle(text) + SearchGlyphPaint::lensAboveMiddle * size;
    ui::EdgeInsets lowered{0, std::max(0.0, 2 * shift), 0, std::max(0.0, -2 * shift)};
    slots.push_back(make<FieldSlot>(t.space(3), std::nullopt, true, make<ui::Padding>(lowered, glyph), rtl));
    if (!handle.text().empty()) {
      VendrelFieldHandle* h = &handle;
      auto button = clearButton([h] { h->setValue(""); }, clear);
      slots.push_back(
          make<FieldSlot>(std::nullopt, t.space(2), false, make<ui::MergeSemantics>(button), rtl));
    }
    return slots;
  };
  return field;
}

ui::Child SearchGlyphPaint::build(ui::BuildContext&) const {
  SearchGlyph g = glyph;
  ui::Color ink = color;
  return make<ui::CustomPaint>(
      [g, ink](ui::Canvas& canvas, ui::Size box) {
        cairo_t* cr = canvas.cairo();
        cairo_save(cr);
        cairo_scale(cr, box.width / 16, box.height / 16);
        cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
        cairo_set_line_width(cr, 1.5);
        if (g == SearchGlyph::clear) {
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          cairo_move_to(cr, 3.5, 3.5);
          cairo_line_to(cr, 12.5, 12.5);
          cairo_move_to(cr, 12.5, 3.5);
          cairo_line_to(cr, 3.5, 12.5);
          cairo_stroke(cr);
        } else {
          cairo_new_sub_path(cr);
          cairo_arc(cr, 7, 7, 4.5, 0, 2 * 3.14159265358979323846);
          cairo_stroke(cr);
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          cairo_move_to(cr, 11, 11);
          cairo_line_to(cr, 14.5, 14.5);
          cairo_stroke(cr);
        }
        cairo_restore(cr);
      },
      nullptr, ui::Size{size, size});
}

}  // namespace vendrel
