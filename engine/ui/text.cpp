#include "engine/ui/text.h"

#include <algorithm>
#include <map>
#include <sstream>

#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace engine::ui {
namespace {

PangoContext* sharedContext() {
  static PangoContext* ctx = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    // Metrics independent of the device: the same layout at every scale, so tests and windows agree.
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

guint16 channel(double v) {
  return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5);
}

// Moves a byte index back to the start of the character it falls in, inside [0, size].
int charStart(const std::string& s, int i) {
  i = std::clamp(i, 0, static_cast<int>(s.size()));
  while (i > 0 && i < static_cast<int>(s.size()) && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80)
    --i;
  return i;
}

void insertRange(PangoAttrList* attrs, PangoAttribute* a, int start, int end) {
  a->start_index = static_cast<guint>(start);
  a->end_index = static_cast<guint>(end);
  pango_attr_list_insert(attrs, a);
}

void insertLook(PangoAttrList* attrs, const TextLook& look, int start, int end) {
  if (start >= end) return;
  if (look.color) {
    const Color& c = *look.color;
    insertRange(attrs, pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)), start, end);
    insertRange(attrs, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.a))), start, end);
  }
  if (look.weight)
    insertRange(attrs, pango_attr_weight_new(static_cast<PangoWeight>(*look.weight)), start, end);
  if (look.italic) insertRange(attrs, pango_attr_style_new(PANGO_STYLE_ITALIC), start, end);
  if (look.lineThrough) insertRange(attrs, pango_attr_strikethrough_new(TRUE), start, end);
  if (look.underline) insertRange(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
  if (look.family) insertRange(attrs, pango_attr_family_new(look.family->c_str()), start, end);
  if (look.background && look.background->a > 0) {
    const Color& c = *look.background;
    insertRange(attrs, pango_attr_background_new(channel(c.r), channel(c.g), channel(c.b)), start, end);
    insertRange(attrs, pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.a))), start, end);
  }
}

double px(int pangoUnits) { return pangoUnits / static_cast<double>(PANGO_SCALE); }

std::map<int, std::function<void()>>& fontListeners() {
  static std::map<int, std::function<void()>> m;
  return m;
}
int fontGeneration = 0;

}  // namespace

Paragraph::Paragraph(std::string text, TextStyle style, Options options)
    : text_(std::move(text)), style_(std::move(style)), options_(options) {
  layout_ = pango_layout_new(sharedContext());
  apply(text_, -1, -1);
}

Paragraph::~Paragraph() { g_object_unref(layout_); }

void Paragraph::apply(const std::string& shown, int underlineFrom, int underlineTo) {
  std::string families = style_.family;
  for (auto& f : style_.fallbacks) families += "," + f;
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, families.c_str());
  pango_font_description_set_absolute_size(desc, style_.size * PANGO_SCALE);
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(style_.weight));
  pango_font_description_set_style(desc, style_.style == FontStyle::italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  if (!style_.variations.empty()) {
    std::ostringstream v;
    for (size_t i = 0; i < style_.variations.size(); ++i)
      v << (i ? "," : "") << style_.variations[i].axis << "=" << style_.variations[i].value;
    pango_font_description_set_variations(desc, v.str().c_str());
  }
  pango_layout_set_font_description(layout_, desc);
  pango_font_description_free(desc);

  PangoAttrList* attrs = pango_attr_list_new();
  if (!style_.features.empty()) {
    std::ostringstream f;
    for (size_t i = 0; i < style_.features.size(); ++i)
      f << (i ? "," : "") << style_.features[i].tag << "=" << style_.features[i].value;
    pango_attr_list_insert(attrs, pango_attr_font_features_new(f.str().c_str()));
  }
  if (style_.letterSpacing != 0)
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style_.letterSpacing * PANGO_SCALE)));
  if (style_.height) pango_attr_list_insert(attrs, pango_attr_line_height_new(*style_.height));
  if (style_.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  // Runs are in the text's bytes; a preedit shown inside splits them and keeps none of their look.
  const int inserted = underlineFrom >= 0 ? underlineTo - underlineFrom : 0;
  for (const TextRun& run : runs_) {
    int start = charStart(text_, run.start), end = charStart(text_, run.end);
    if (start >= end) continue;
    if (inserted == 0) {
      insertLook(attrs, run.look, start, end);
    } else {
      insertLook(attrs, run.look, start, std::min(end, underlineFrom));
      insertLook(attrs, run.look, std::max(start, underlineFrom) + inserted, end + inserted);
    }
  }
  if (underlineFrom >= 0) {
    PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    u->start_index = underlineFrom;
    u->end_index = underlineTo;
    pango_attr_list_insert(attrs, u);
  }
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  pango_layout_set_text(layout_, shown.c_str(), static_cast<int>(shown.size()));
  pango_layout_set_single_paragraph_mode(layout_, options_.singleLine);
  if (options_.direction == TextDirection::automatic) {
    pango_layout_set_auto_dir(layout_, TRUE);
  } else {
    pango_layout_set_auto_dir(layout_, FALSE);
    pango_context_set_base_dir(sharedContext(), options_.direction == TextDirection::rtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
    pango_layout_context_changed(layout_);
  }
  PangoAlignment a = PANGO_ALIGN_LEFT;
  switch (options_.align) {
    case TextAlign::start: case TextAlign::left: a = PANGO_ALIGN_LEFT; break;
    case TextAlign::end: case TextAlign::right: a = PANGO_ALIGN_RIGHT; break;
    case TextAlign::center: a = PANGO_ALIGN_CENTER; break;
  }
  pango_layout_set_alignment(layout_, a);
  // Start and end follow the paragraph's direction; left and right are absolute.
  pango_layout_set_auto_dir(layout_, options_.direction == TextDirection::automatic &&
                                         (options_.align == TextAlign::start || options_.align == TextAlign::end));
  pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  if (options_.maxLines > 0) pango_layout_set_height(layout_, -options_.maxLines);
  pango_layout_set_ellipsize(layout_, options_.ellipsis ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
}

void Paragraph::layout(double maxWidth) {
  layoutWidth_ = maxWidth;
  // One line without an ellipsis never wraps: what does not fit overflows and is clipped by its owner.
  bool wraps = maxWidth < kInfinity && !(options_.singleLine && !options_.ellipsis);
  pango_layout_set_width(layout_, wraps ? static_cast<int>(maxWidth * PANGO_SCALE) : -1);
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  height_ = px(logical.height);
  width_ = maxWidth < kInfinity ? maxWidth : px(logical.width);
}

double Paragraph::longestLine() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  return px(logical.width);
}

double Paragraph::maxIntrinsicWidth() const {
  PangoLayout* copy = pango_layout_copy(layout_);
  pango_layout_set_width(copy, -1);
  PangoRectangle logical;
  pango_layout_get_extents(copy, nullptr, &logical);
  g_object_unref(copy);
  return px(logical.width);
}

int Paragraph::lineCount() const { return pango_layout_get_line_count(layout_); }

LineMetrics Paragraph::line(int i) const {
  LineMetrics m;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  for (int k = 0; k < i && pango_layout_iter_next_line(it); ++k) {
  }
  PangoRectangle logical;
  pango_layout_iter_get_line_extents(it, nullptr, &logical);
  int baseline = pango_layout_iter_get_baseline(it);
  PangoLayoutLine* l = pango_layout_iter_get_line_readonly(it);
  m.left = px(logical.x);
  m.width = px(logical.width);
  m.top = px(logical.y);
  m.height = px(logical.height);
  m.baseline = px(baseline);
  m.ascent = m.baseline - m.top;
  m.descent = m.top + m.height - m.baseline;
  m.startIndex = l->start_index;
  m.length = l->length;
  pango_layout_iter_free(it);
  return m;
}

double Paragraph::firstBaseline() const { return px(pango_layout_get_baseline(layout_)); }

bool Paragraph::didExceedMaxLines() const { return pango_layout_is_ellipsized(layout_); }

bool Paragraph::rightToLeft() const {
  return pango_layout_get_direction(layout_, 0) == PANGO_DIRECTION_RTL;
}

int Paragraph::indexAt(Offset p) const {
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout_, static_cast<int>(p.x * PANGO_SCALE), static_cast<int>(p.y * PANGO_SCALE), &index, &trailing);
  const char* s = pango_layout_get_text(layout_);
  const char* at = s + index;
  for (int k = 0; k < trailing && *at; ++k) at = g_utf8_next_char(at);
  return static_cast<int>(at - s);
}

Rect Paragraph::caretAt(int index) const {
  PangoRectangle strong;
  pango_layout_get_cursor_pos(layout_, index, &strong, nullptr);
  return {px(strong.x), px(strong.y), 1, px(strong.height)};
}

int Paragraph::charAt(Offset p) const {
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(layout_, static_cast<int>(p.x * PANGO_SCALE), static_cast<int>(p.y * PANGO_SCALE), &index, &trailing);
  return index;
}

const PangoLogAttr* Paragraph::logAttrs(int& count) const { return pango_layout_get_log_attrs_readonly(layout_, &count); }

int Paragraph::charIndex(int byteIndex) const {
  const char* s = pango_layout_get_text(layout_);
  return static_cast<int>(g_utf8_pointer_to_offset(s, s + byteIndex));
}

int Paragraph::byteIndex(int charIndex) const {
  const char* s = pango_layout_get_text(layout_);
  return static_cast<int>(g_utf8_offset_to_pointer(s, charIndex) - s);
}

std::pair<int, int> Paragraph::wordAt(int index) const {
  int n = 0;
  const PangoLogAttr* a = logAttrs(n);  // n is the character count plus one
  int chars = n - 1, c = std::clamp(charIndex(index), 0, std::max(chars - 1, 0));
  if (chars <= 0) return {0, 0};
  // Inside a word when a word starts at or before the character and does not end before passing it.
  int start = c;
  while (start > 0 && !a[start].is_word_start) --start;
  if (a[start].is_word_start) {
    int end = start + 1;
    while (end < chars && !a[end].is_word_end) ++end;
    if (end > c) return {byteIndex(start), byteIndex(end)};
  }
  // Between words: the gap from the previous word's end to the next word's start.
  int from = c, to = c + 1;
  while (from > 0 && !a[from].is_word_end) --from;
  while (to < chars && !a[to].is_word_start) ++to;
  return {byteIndex(from), byteIndex(to)};
}

int Paragraph::nextWordEnd(int index) const {
  int n = 0;
  const PangoLogAttr* a = logAttrs(n);
  int c = charIndex(index) + 1;
  while (c < n - 1 && !a[c].is_word_end) ++c;
  return byteIndex(std::min(c, n - 1));
}

int Paragraph::previousWordStart(int index) const {
  int n = 0;
  const PangoLogAttr* a = logAttrs(n);
  int c = charIndex(index) - 1;
  while (c > 0 && !a[c].is_word_start) --c;
  return byteIndex(std::max(c, 0));
}

int Paragraph::lineAt(int index) const {
  int line = 0, x = 0;
  pango_layout_index_to_line_x(layout_, index, FALSE, &line, &x);
  return line;
}

std::vector<Rect> Paragraph::selectionBoxes(int start, int end) const {
  std::vector<Rect> boxes;
  if (end <= start) return boxes;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    PangoLayoutLine* l = pango_layout_iter_get_line_readonly(it);
    int ls = l->start_index, le = l->start_index + l->length;
    if (le < start || ls >= end || (le == start && ls != le)) continue;
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(l, std::max(start, ls), std::min(end, le), &ranges, &count);
    double left = kInfinity, right = -kInfinity;
    for (int i = 0; i < count; ++i) {
      left = std::min(left, px(ranges[2 * i]));
      right = std::max(right, px(ranges[2 * i + 1]));
    }
    g_free(ranges);
    if (count == 0) left = right = px(logical.x);
    // A selection that runs on past the line's end shows a sliver for the line break it holds.
    if (end > le && pango_layout_get_text(layout_)[le] == '\n') right = std::max(right, left + 4);
    boxes.push_back(Rect::fromLTRB(left, px(logical.y), right, px(logical.y + logical.height)));
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return boxes;
}

void Paragraph::setPreedit(int index, const std::string& preedit) {
  preeditAt_ = preedit.empty() ? -1 : charStart(text_, index);
  preedit_ = preedit;
  if (preeditAt_ < 0) {
    apply(text_, -1, -1);
  } else {
    std::string shown = text_.substr(0, preeditAt_) + preedit + text_.substr(preeditAt_);
    apply(shown, preeditAt_, preeditAt_ + static_cast<int>(preedit.size()));
  }
  layout(layoutWidth_);
}

void Paragraph::setRuns(std::vector<TextRun> runs) {
  runs_ = std::move(runs);
  setPreedit(preeditAt_, preedit_);
}

PangoAttrList* Paragraph::attributes() const {
  return pango_layout_get_attributes(layout_);
}

void Paragraph::paint(cairo_t* cr, Offset at) const {
  cairo_save(cr);
  cairo_set_source_rgba(cr, style_.color.r, style_.color.g, style_.color.b, style_.color.a);
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout_);
  cairo_restore(cr);
}

int Fonts::addChangeListener(std::function<void()> fn) {
  static int next = 1;
  fontListeners()[next] = std::move(fn);
  return next++;
}

void Fonts::removeChangeListener(int id) { fontListeners().erase(id); }

void Fonts::notifyChanged() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  pango_context_changed(sharedContext());
  ++fontGeneration;
  auto copy = fontListeners();
  for (auto& [id, fn] : copy) fn();
}

int Fonts::generation() { return fontGeneration; }

}  // namespace engine::ui
