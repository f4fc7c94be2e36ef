#include "app/doviridaz/ui/thread/span_text.h"

#include <pango/pangocairo.h>

#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

// Laid out with the same device-independent metrics as the framework's own paragraphs.
PangoContext* context() {
  static PangoContext* ctx = [] {
    PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(c, fo);
    cairo_font_options_destroy(fo);
    pango_cairo_context_set_resolution(c, 96);
    pango_context_set_round_glyph_positions(c, FALSE);
    return c;
  }();
  return ctx;
}

double px(int units) {
  return units / static_cast<double>(PANGO_SCALE);
}
guint16 channel(double v) {
  return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

struct SpanData : ui::RenderData {
  ~SpanData() override {
    if (layout) g_object_unref(layout);
  }
  PangoLayout* layout = nullptr;
  const SpanText* builtFor = nullptr;
  // What the layout was made from: a rebuilt parent with the same words and looks keeps it.
  std::vector<std::pair<std::string, SpanLook>> madeOf;
  ui::TextStyle style;
  std::vector<std::pair<int, int>> ranges;  // byte range of each piece
  int pressed = -1;
  // The selected bytes of a selectable paragraph; kept while the element lives, whatever its pieces.
  int selFrom = 0, selTo = 0;
  int length = 0;
};

void insert(PangoAttrList* list, PangoAttribute* a, int from, int to) {
  a->start_index = static_cast<guint>(from);
  a->end_index = static_cast<guint>(to);
  pango_attr_list_insert(list, a);
}

void build(const SpanText& t, SpanData& d) {
  if (d.layout) g_object_unref(d.layout);
  d.layout = pango_layout_new(context());
  d.builtFor = &t;
  d.ranges.clear();
  const ui::TextStyle& s = t.style;
  std::string families = s.family;
  for (auto& f : s.fallbacks)
    families += "," + f;
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, families.c_str());
  pango_font_description_set_absolute_size(desc, s.size * PANGO_SCALE);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(s.weight));
  pango_font_description_set_style(
      desc, s.style == ui::FontStyle::italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(d.layout, desc);
  pango_font_description_free(desc);
  PangoAttrList* attrs = pango_attr_list_new();
  if (s.height) insert(attrs, pango_attr_line_height_new(*s.height), 0, G_MAXINT);
  std::string text;
  for (const auto& p : t.pieces) {
    int from = static_cast<int>(text.size());
    text += p.text;
    int to = static_cast<int>(text.size());
    d.ranges.emplace_back(from, to);
    const SpanLook& l = p.look;
    if (from == to) continue;
    if (l.weight) insert(attrs, pango_attr_weight_new(static_cast<PangoWeight>(*l.weight)), from, to);
    if (l.italic) insert(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), from, to);
    if (l.upright) insert(attrs, pango_attr_style_new(PANGO_STYLE_NORMAL), from, to);
    if (l.family) insert(attrs, pango_attr_family_new(l.family->c_str()), from, to);
    if (l.size)
      insert(attrs, pango_attr_size_new_absolute(static_cast<int>(*l.size * PANGO_SCALE)), from, to);
    if (l.tabular) insert(attrs, pango_attr_font_features_new("tnum=1"), from, to);
    if (l.color) {
      insert(attrs, pango_attr_foreground_new(channel(l.color->r), channel(l.color->g), channel(l.color->b)),
             from, to);
      insert(attrs, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(l.color->a))), from, to);
    }
    if (l.ground) {
      insert(attrs,
             pango_attr_background_new(channel(l.ground->r), channel(l.ground->g), channel(l.ground->b)),
             from, to);
      insert(attrs, pango_attr_background_alpha_new(std::max<guint16>(1, channel(l.ground->a))), from, to);
    }
    if (l.strike) insert(attrs, pango_attr_strikethrough_new(TRUE), from, to);
    if (l.underline) insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), from, to);
    if (l.decoration && (l.strike || l.underline)) {
      auto c = *l.decoration;
      if (l.strike)
        insert(attrs, pango_attr_strikethrough_color_new(channel(c.r), channel(c.g), channel(c.b)), from, to);
      if (l.underline)
        insert(attrs, pango_attr_underline_color_new(channel(c.r), channel(c.g), channel(c.b)), from, to);
    }
  }
  pango_layout_set_attributes(d.layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_text(d.layout, text.c_str(), static_cast<int>(text.size()));
  d.length = static_cast<int>(text.size());
  d.selFrom = std::clamp(d.selFrom, 0, d.length);
  d.selTo = std::clamp(d.selTo, d.selFrom, d.length);
  pango_layout_set_auto_dir(d.layout, TRUE);
  pango_layout_set_wrap(d.layout, PANGO_WRAP_WORD_CHAR);
}

bool sameAs(const SpanData& d, const SpanText& t) {
  if (!d.layout || !(d.style == t.style) || d.madeOf.size() != t.pieces.size()) return false;
  for (size_t i = 0; i < t.pieces.size(); ++i)
    if (d.madeOf[i].first != t.pieces[i].text || !(d.madeOf[i].second == t.pieces[i].look)) return false;
  return true;
}

SpanData& dataOf(ui::RenderElement& self, const SpanText& t) {
  auto& d = self.data<SpanData>();
  if (d.builtFor == &t && d.layout) return d;
  if (sameAs(d, t)) {
    d.builtFor = &t;
    return d;
  }
  build(t, d);
  d.style = t.style;
  d.madeOf.clear();
  for (const auto& p : t.pieces)
    d.madeOf.emplace_back(p.text, p.look);
  return d;
}

int pieceAtIn(const SpanData& d, ui::Offset p) {
  if (!d.layout) return -1;
  int index = 0, trailing = 0;
  if (!pango_layout_xy_to_index(d.layout, static_cast<int>(p.x * PANGO_SCALE),
                                static_cast<int>(p.y * PANGO_SCALE), &index, &trailing))
    return -1;
  for (size_t i = 0; i < d.ranges.size(); ++i)
    if (index >= d.ranges[i].first && index < d.ranges[i].second) return static_cast<int>(i);
  return -1;
}

// The boxes bytes [from, to) take on their lines. A selection also looks at a line that ends right where it
// starts (the stretch past a line's end belongs to it) and leaves out empty boxes.
std::vector<ui::Rect> lineBoxes(const SpanData& d, int from, int to, bool selection) {
  std::vector<ui::Rect> out;
  if (!d.layout || from >= to) return out;
  PangoLayoutIter* it = pango_layout_get_iter(d.layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    const int end = line->start_index + line->length;
    if (line->start_index >= to || end < from || (!selection && end == from)) continue;
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(it, &top, &bottom);
    int* ranges = nullptr;
    int n = 0;
    pango_layout_line_get_x_ranges(line, from, to, &ranges, &n);
    for (int i = 0; i < n; ++i)
      if (!selection || ranges[2 * i + 1] > ranges[2 * i])
        out.push_back({px(ranges[2 * i]), px(top), px(ranges[2 * i + 1] - ranges[2 * i]), px(bottom - top)});
    g_free(ranges);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return out;
}

std::vector<ui::Rect> boxesOf(const SpanData& d, int piece) {
  if (piece < 0 || piece >= static_cast<int>(d.ranges.size())) return {};
  auto [from, to] = d.ranges[piece];
  return lineBoxes(d, from, to, false);
}

ui::Rect around(const std::vector<ui::Rect>& boxes) {
  if (boxes.empty()) return {};
  double l = boxes[0].left, t = boxes[0].top, r = boxes[0].right(), b = boxes[0].bottom();
  for (const auto& x : boxes) {
    l = std::min(l, x.left);
    t = std::min(t, x.top);
    r = std::max(r, x.right());
    b = std::max(b, x.bottom());
  }
  return {l, t, r - l, b - t};
}

SpanData* laidOut(ui::Element& e) {
  auto* re = dynamic_cast<ui::RenderElement*>(&e);
  if (!re || !re->hasSize()) return nullptr;
  auto* t = dynamic_cast<const SpanText*>(&re->component());
  if (!t) return nullptr;
  return &dataOf(*re, *t);
}

}  // namespace

std::vector<ui::Rect> SpanText::pieceBoxes(ui::Element& e, int piece) {
  SpanData* d = laidOut(e);
  return d ? boxesOf(*d, piece) : std::vector<ui::Rect>{};
}

int SpanText::caretAt(ui::Element& e, ui::Offset local) {
  SpanData* d = laidOut(e);
  if (!d) return 0;
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(d->layout, static_cast<int>(local.x * PANGO_SCALE),
                           static_cast<int>(local.y * PANGO_SCALE), &index, &trailing);
  const char* text = pango_layout_get_text(d->layout);
  for (; trailing > 0 && index < d->length; --trailing)
    index = static_cast<int>(g_utf8_next_char(text + index) - text);
  return std::clamp(index, 0, d->length);
}

int SpanText::charAt(ui::Element& e, ui::Offset local) {
  SpanData* d = laidOut(e);
  if (!d) return 0;
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(d->layout, static_cast<int>(local.x * PANGO_SCALE),
                           static_cast<int>(local.y * PANGO_SCALE), &index, &trailing);
  return std::clamp(index, 0, d->length);
}

int SpanText::length(ui::Element& e) {
  SpanData* d = laidOut(e);
  return d ? d->length : 0;
}

std::pair<int, int> SpanText::selection(ui::Element& e) {
  SpanData* d = laidOut(e);
  return d ? std::pair{d->selFrom, d->selTo} : std::pair{0, 0};
}

void SpanText::select(ui::Element& e, int from, int to) {
  SpanData* d = laidOut(e);
  if (!d) return;
  from = std::clamp(from, 0, d->length);
  to = std::clamp(to, from, d->length);
  if (from == to) from = to = 0;
  if (d->selFrom == from && d->selTo == to) return;
  d->selFrom = from;
  d->selTo = to;
  e.markNeedsPaint();
}

std::unique_ptr<ui::RenderData> SpanText::createData() const {
  return std::make_unique<SpanData>();
}

std::string SpanText::plain() const {
  std::string out;
  for (auto& p : pieces)
    out += p.text;
  return out;
}

ui::Size SpanText::layout(ui::RenderElement& self, const ui::Constraints& c) const {
  auto& d = dataOf(self, *this);
  bool wraps = c.maxWidth < ui::kInfinity;
  const bool fills = wraps && align != ui::TextAlign::start && align != ui::TextAlign::left;
  pango_layout_set_alignment(d.layout, align == ui::TextAlign::center ? PANGO_ALIGN_CENTER
                                       : align == ui::TextAlign::end || align == ui::TextAlign::right
                                           ? PANGO_ALIGN_RIGHT
                                           : PANGO_ALIGN_LEFT);
  pango_layout_set_width(d.layout, wraps ? static_cast<int>(c.maxWidth * PANGO_SCALE) : -1);
  PangoRectangle logical;
  pango_layout_get_extents(d.layout, nullptr, &logical);
  double w = fills ? c.maxWidth : std::min(c.maxWidth, px(logical.width));
  // As narrow as the longest line: lay out again at that width so lines break where they were measured.
  if (wraps && w < c.maxWidth) {
    pango_layout_set_width(d.layout, static_cast<int>((std::ceil(w * 64) / 64 + 1e-3) * PANGO_SCALE));
    pango_layout_get_extents(d.layout, nullptr, &logical);
  }
  for (size_t i = 0; i < self.childCount(); ++i) {
    ui::Rect box = around(boxesOf(d, i < anchors.size() ? anchors[i] : -1));
    self.child(i).setOffset({box.left, box.top});
    self.child(i).layout(ui::Constraints::tight({box.width, box.height}));
  }
  return c.constrain({std::ceil(w * 64) / 64, px(logical.height)});
}

void SpanText::paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const {
  auto& d = dataOf(self, *this);
  cairo_t* cr = canvas.cairo();
  cairo_save(cr);
  cairo_set_source_rgba(cr, style.color.r, style.color.g, style.color.b, style.color.a);
  if (selectable && d.selFrom < d.selTo) {
    cairo_set_source_rgba(cr, selectionColor.r, selectionColor.g, selectionColor.b, selectionColor.a);
    for (const ui::Rect& b : lineBoxes(d, d.selFrom, d.selTo, true))
      cairo_rectangle(cr, origin.x + b.left, origin.y + b.top, b.width, b.height);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, style.color.r, style.color.g, style.color.b, style.color.a);
  }
  cairo_move_to(cr, origin.x, origin.y);
  pango_cairo_show_layout(cr, d.layout);
  // The keyboard's place: a ring around each line's share of the focused piece.
  if (focused >= 0) {
    cairo_set_source_rgba(cr, focusColor.r, focusColor.g, focusColor.b, focusColor.a);
    cairo_set_line_width(cr, 1.5);
    for (const ui::Rect& b : boxesOf(d, focused)) {
      cairo_rectangle(cr, origin.x + b.left - 1.5, origin.y + b.top, b.width + 3, b.height);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
  self.paintChildren(canvas, origin);
}

double SpanText::baseline(const ui::RenderElement& self) const {
  auto& d = dataOf(const_cast<ui::RenderElement&>(self), *this);
  return px(pango_layout_get_baseline(d.layout));
}

bool SpanText::hitTestSelf(const ui::RenderElement& self, ui::Offset p) const {
  auto& d = dataOf(const_cast<ui::RenderElement&>(self), *this);
  int i = pieceAtIn(d, p);
  // Selectable words take the pointer anywhere, so a drag over them selects instead of scrolling.
  return i >= 0 && (selectable || pieces[i].onTap != nullptr);
}

void SpanText::handlePointer(ui::RenderElement& self, const ui::PointerEvent& e) const {
  auto& d = dataOf(self, *this);
  if (e.type == ui::PointerType::down && (e.buttons & ui::kPrimaryButton)) {
    d.pressed = pieceAtIn(d, e.localPosition);
  } else if (e.type == ui::PointerType::up) {
    int at = pieceAtIn(d, e.localPosition);
    int was = d.pressed;
    d.pressed = -1;
    if (at >= 0 && at == was && pieces[at].onTap) pieces[at].onTap();
  } else if (e.type == ui::PointerType::cancel) {
    d.pressed = -1;
  }
}

int SpanText::pieceAt(ui::Element& e, ui::Offset local) {
  auto* re = dynamic_cast<ui::RenderElement*>(&e);
  if (!re) return -1;
  auto* t = dynamic_cast<const SpanText*>(&re->component());
  if (!t) return -1;
  return pieceAtIn(dataOf(*re, *t), local);
}

}  // namespace doviridaz
