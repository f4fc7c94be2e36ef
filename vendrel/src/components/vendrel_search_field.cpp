#include "vendrel/src/components/vendrel_search_field.h"

#include <cairo.h>

#include <map>

#include "engine/ui/semantics.h"
#include "vendrel/src/components/animated_colors.h"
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
  field->overlay = [clear](ui::BuildContext& context, VendrelFieldHandle& handle) {
    const Tokens& t = VendrelTheme::of(context);
    ui::Children slots;
    auto glyph = make<SearchGlyphPaint>(SearchGlyph::search, toUi(t.color("vendrel-text-subtle")),
                                        inheritedFontSize(context));
    slots.push_back(make<FieldSlot>(t.space(3), std::nullopt, true, glyph));
    if (!handle.text().empty()) {
      VendrelFieldHandle* h = &handle;
      auto button = clearButton([h] { h->setValue(""); }, clear);
      slots.push_back(make<FieldSlot>(std::nullopt, t.space(2), false, make<ui::MergeSemantics>(button)));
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
