#include "engine/ui/text_components.h"

#include <algorithm>
#include <cmath>

#include <glib.h>

#include "base/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/host.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {
namespace {

struct TextData : RenderData {
  std::unique_ptr<Paragraph> paragraph;
  const Text* builtFor = nullptr;
  int fontGeneration = -1;
};

}  // namespace

std::unique_ptr<RenderData> Text::createData() const { return std::make_unique<TextData>(); }

Size Text::layout(RenderElement& self, const Constraints& c) const {
  auto& d = self.data<TextData>();
  if (d.builtFor != this || d.fontGeneration != Fonts::generation()) {
    d.paragraph = std::make_unique<Paragraph>(text, style, options);
    d.builtFor = this;
    d.fontGeneration = Fonts::generation();
  }
  d.paragraph->layout(c.maxWidth);
  double w = c.hasBoundedWidth() && options.align != TextAlign::start && options.align != TextAlign::left
                 ? c.maxWidth
                 : std::min(c.maxWidth, d.paragraph->longestLine());
  // Start-aligned paragraphs shrink to their longest line, so lay out again at that width. Pango leaves the
  // last letter's spacing out of the extents but counts it when it breaks lines: allow for it.
  if (w < c.maxWidth) d.paragraph->layout(std::ceil(w * 64) / 64 + 1e-3 + std::abs(style.letterSpacing));
  return c.constrain({std::ceil(w * 64) / 64, d.paragraph->height()});
}

void Text::paint(RenderElement& self, Canvas& canvas, Offset origin) const {
  auto& d = self.data<TextData>();
  if (d.paragraph) canvas.drawParagraph(*d.paragraph, origin);
}

double Text::baseline(const RenderElement& self) const {
  auto& d = const_cast<RenderElement&>(self).data<TextData>();
  return d.paragraph ? d.paragraph->firstBaseline() : -1;
}

const Paragraph* Text::paragraphOf(Element& e) {
  auto* re = dynamic_cast<RenderElement*>(&e);
  if (!re || !dynamic_cast<const Text*>(&re->component())) return nullptr;
  return re->data<TextData>().paragraph.get();
}

// ---- Controller

void TextEditingController::setText(std::string text) {
  text_ = std::move(text);
  base_ = extent_ = static_cast<int>(text_.size());
  notify();
}

int TextEditingController::toUtf16(int byteIndex) const {
  return static_cast<int>(base::utf16Length(std::string_view(text_).substr(0, std::clamp<size_t>(byteIndex, 0, text_.size()))));
}

int TextEditingController::fromUtf16(int unitIndex) const {
  int units = 0;
  for (const char* p = text_.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    units += c > 0xffff ? 2 : 1;
    if (units > unitIndex) return static_cast<int>(p - text_.c_str());
  }
  return static_cast<int>(text_.size());
}

void TextEditingController::setValue(std::string text, int base, int extent) {
  text_ = std::move(text);
  int n = static_cast<int>(text_.size());
  base_ = std::clamp(base, 0, n);
  extent_ = std::clamp(extent, 0, n);
  notify();
}

void TextEditingController::select(int base, int extent) {
  int n = static_cast<int>(text_.size());
  base_ = std::clamp(base, 0, n);
  extent_ = std::clamp(extent, 0, n);
  notify();
}

void TextEditingController::replaceSelection(const std::string& with) {
  int s = selectionStart(), e = selectionEnd();
  text_.replace(s, e - s, with);
  base_ = extent_ = s + static_cast<int>(with.size());
  notify();
}

int TextEditingController::addListener(std::function<void()> fn) {
  listeners_[next_] = std::move(fn);
  return next_++;
}

void TextEditingController::removeListener(int id) { listeners_.erase(id); }

void TextEditingController::notify() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn();
}


}  // namespace engine::ui
