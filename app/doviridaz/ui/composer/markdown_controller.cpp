#include "app/doviridaz/ui/composer/markdown_controller.h"

#include <algorithm>

#include "app/doviridaz/message/message_format.h"
#include "app/doviridaz/message/message_link.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

namespace fs = format_style;

constexpr int kShownBits = fs::kBold | fs::kItalic | fs::kStrike | fs::kCode | fs::kSpoiler;

bool plainRun(const FormatRun& run) {
  return (run.style & kShownBits) == 0 && !run.marker && !run.bar && !run.item;
}

std::optional<SpanStyle> look(const FormatRun& run, const SpanStyle& markerStyle, engine::ui::Color base) {
  if (run.marker || run.bar) return markerStyle;
  if ((run.style & kShownBits) == 0) return std::nullopt;
  SpanStyle s;
  if (run.style & fs::kBold) s.weight = 700;
  s.italic = (run.style & fs::kItalic) != 0;
  s.lineThrough = (run.style & fs::kStrike) != 0;
  if (run.style & fs::kCode) {
    s.family = "JetBrains Mono Variable";
    s.background = base.withAlpha(0.1);
  } else if (run.style & fs::kSpoiler) {
    s.background = base.withAlpha(0.18);
  }
  return s;
}

}  // namespace

bool MarkdownController::markupApplies() const {
  if (!markupOn) return true;
  return markupOn().value_or(true);
}

DraftSpan MarkdownController::buildTextSpan(const engine::ui::TextStyle& style, bool withComposing) const {
  const std::u16string text = toUtf16(editing_->text());
  const int length = static_cast<int>(text.size());

  std::vector<Mention> kept;
  if (mentionStyle && mentions) kept = Mention::checked(mentions(), text);

  std::vector<FormatRun> runs;
  bool parsed = false;
  if (markupApplies()) {
    std::vector<TextRange> keep, links;
    for (const auto& m : kept)
      keep.push_back({m.start, m.end()});
    for (const auto& l : MessageLink::find(text))
      links.push_back({l.start, l.end});
    runs = MessageFormat::parse(text, keep, links).runs;
    parsed = true;
  }

  std::optional<TextRange> underline;
  if (withComposing && composing && composing->start >= 0 && composing->start < composing->end &&
      composing->end <= length)
    underline = composing;

  DraftSpan span;
  span.style = style;
  if ((!parsed || std::all_of(runs.begin(), runs.end(), plainRun)) && kept.empty()) {
    // The platform's own rendering: one style, the composition underlined.
    span.plain = true;
    std::vector<int> cuts{0, length};
    if (underline) cuts.insert(cuts.end(), {underline->start, underline->end});
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      DraftPiece piece{cuts[i], cuts[i + 1], text.substr(cuts[i], cuts[i + 1] - cuts[i]), std::nullopt};
      if (underline && piece.from >= underline->start && piece.to <= underline->end) {
        piece.style = SpanStyle{};
        piece.style->underline = true;
      }
      span.children.push_back(std::move(piece));
    }
    return span;
  }

  const engine::ui::Color base = style.color;
  SpanStyle markerStyle;
  markerStyle.color = base.withAlpha(0.4);

  std::vector<int> cuts{0, length};
  for (const auto& r : runs)
    cuts.insert(cuts.end(), {r.start, r.end});
  for (const auto& m : kept)
    cuts.insert(cuts.end(), {m.start, m.end()});
  if (underline) cuts.insert(cuts.end(), {underline->start, underline->end});
  std::erase_if(cuts, [&](int c) { return c < 0 || c > length; });
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  size_t ri = 0, mi = 0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const int from = cuts[i], to = cuts[i + 1];
    while (ri < runs.size() && runs[ri].end <= from)
      ++ri;
    while (mi < kept.size() && kept[mi].end() <= from)
      ++mi;
    std::optional<SpanStyle> s;
    if (ri < runs.size() && runs[ri].start <= from) s = look(runs[ri], markerStyle, base);
    if (mi < kept.size() && kept[mi].start <= from) s = mentionStyle;
    if (underline && from >= underline->start && to <= underline->end) {
      if (!s) s = SpanStyle{};
      s->underline = true;
    }
    span.children.push_back({from, to, text.substr(from, to - from), s});
  }
  return span;
}

EditState MarkdownController::quoted(const EditState& value) {
  const std::u16string& text = value.text;
  const int length = static_cast<int>(text.size());
  int start = value.start(), end = value.end();
  if (!value.valid()) start = end = length;

  int lineStart = 0;
  if (start > 0) {
    const auto nl = text.rfind(u'\n', start - 1);
    lineStart = nl == std::u16string::npos ? 0 : static_cast<int>(nl) + 1;
  }
  std::vector<std::u16string> lines;
  std::vector<int> starts;
  {
    const std::u16string stretch = text.substr(lineStart, end - lineStart);
    size_t at = 0;
    int offset = lineStart;
    while (true) {
      const auto nl = stretch.find(u'\n', at);
      const std::u16string line =
          stretch.substr(at, nl == std::u16string::npos ? std::u16string::npos : nl - at);
      lines.push_back(line);
      starts.push_back(offset);
      if (nl == std::u16string::npos) break;
      offset += static_cast<int>(line.size()) + 1;
      at = nl + 1;
    }
  }
  const bool removing =
      std::all_of(lines.begin(), lines.end(), [](const std::u16string& l) { return l.starts_with(u"> "); });
  std::u16string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) joined += u'\n';
    joined += removing ? lines[i].substr(2) : u"> " + lines[i];
  }
  const auto moved = [&](int offset) {
    int out = offset;
    for (int s : starts) {
      if (s > offset) continue;
      out += removing ? -std::min(std::max(offset - s, 0), 2) : 2;
    }
    return out;
  };
  EditState out;
  out.text = text.substr(0, lineStart) + joined + text.substr(end);
  if (start == end) {
    out.base = out.extent = moved(start);
  } else {
    out.base = moved(start);
    out.extent = moved(end);
  }
  return out;
}

EditState MarkdownController::wrapped(const EditState& value, const std::u16string& marker) {
  const int length = static_cast<int>(value.text.size());
  int start = value.start(), end = value.end();
  if (!value.valid()) start = end = length;
  const std::u16string selected = value.text.substr(start, end - start);
  EditState out;
  out.text = value.text.substr(0, start) + marker + selected + marker + value.text.substr(end);
  const int m = static_cast<int>(marker.size());
  out.base = start + m;
  out.extent = start + m + static_cast<int>(selected.size());
  return out;
}

EditState MarkdownController::value() const {
  return {toUtf16(editing_->text()), editing_->toUtf16(editing_->base()),
          editing_->toUtf16(editing_->extent())};
}

void MarkdownController::apply(const EditState& value) {
  composing.reset();
  const std::string text = toUtf8(value.text);
  // Offsets are counted against the new text, so they are turned into bytes with it in place.
  engine::ui::TextEditingController probe(text);
  editing_->setValue(text, probe.fromUtf16(value.base), probe.fromUtf16(value.extent));
}

void MarkdownController::quoteSelection() {
  apply(quoted(value()));
}

void MarkdownController::wrapSelection(const std::u16string& marker) {
  apply(wrapped(value(), marker));
}

}  // namespace doviridaz
