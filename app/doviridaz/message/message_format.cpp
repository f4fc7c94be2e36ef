#include "app/doviridaz/message/message_format.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "app/doviridaz/message/message_link.h"
#include "app/doviridaz/message/text_pattern.h"

namespace doviridaz {
namespace {

constexpr int kLongest = 20000;
constexpr int kSpoilerPreview = 8;

// Ask before allocating the per-position tables: most messages carry no markup at all.
bool mayHave(std::u16string_view text) {
  bool lineStart = true;  // only spaces since the start of the line
  for (const char16_t c : text) {
    switch (c) {
      case u'*':
      case u'_':
      case u'~':
      case u'`':
      case u'|':
      case u'[':
      case u'>':
      case u'\\':
        return true;
      default:
        break;
    }
    if (lineStart && (c == u'-' || (c >= u'0' && c <= u'9'))) {
      return true;
    }
    if (c == u'\n') {
      lineStart = true;
    } else if (c != u' ') {
      lineStart = false;
    }
  }
  return false;
}

bool isSpace(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == 0x00A0;
}

// Trimming follows Unicode white space, as a user reads "empty".
bool isWhite(char16_t c) {
  return u_isUWhiteSpace(c) != 0;
}

std::u16string_view trim(std::u16string_view text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && isWhite(text[from])) {
    ++from;
  }
  while (to > from && isWhite(text[to - 1])) {
    --to;
  }
  return text.substr(from, to - from);
}

// One code unit, as the reader sees characters: a surrogate half is no letter.
bool isWord(char16_t c) {
  if (c >= 0xD800 && c <= 0xDFFF) {
    return false;
  }
  return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

const TextPattern& itemPattern() {
  static const TextPattern pattern(u" {0,6}(?:[-*]|[0-9]{1,3}[.)]) (?=\\S)");
  return pattern;
}

const TextPattern& languagePattern() {
  static const TextPattern pattern(u"[A-Za-z0-9+#.\\-]*\\n");
  return pattern;
}

const TextPattern& domainShape() {
  static const TextPattern pattern(u"\\S\\.[A-Za-z]{2,}");
  return pattern;
}

struct Pair {
  std::u16string_view marker;
  int bit;
  bool wordBound;  // may not touch a letter or digit on its outer side
};

constexpr std::array<Pair, 6> kPairs{{
    {u"||", format_style::kSpoiler, false},
    {u"~~", format_style::kStrike, false},
    {u"**", format_style::kBold, false},
    {u"__", format_style::kBold, true},
    {u"*", format_style::kItalic, true},
    {u"_", format_style::kItalic, true},
}};

class Reader {
 public:
  Reader(std::u16string_view text, const std::vector<TextRange>& keep, const std::vector<TextRange>& links)
      : text_(text),
        n_(static_cast<int>(text.size())),
        links_(links),
        style_(n_, 0),
        marker_(n_, 0),
        bar_(n_, 0),
        item_(n_, 0),
        masked_(n_, 0),
        spoiler_(n_, -1),
        link_(n_, -1),
        keptUntil_(n_ + 1, -1) {
    for (const auto* list : {&keep, &links}) {
      for (const auto& range : *list) {
        const int start = std::clamp(range.start, 0, n_);
        const int end = std::clamp(range.end, 0, n_);
        for (int p = start; p < end; ++p) {
          keptUntil_[p] = std::max(keptUntil_[p], end);
        }
      }
    }
  }

  MessageFormat read() {
    blocks();
    int lineStart = 0;
    while (lineStart < n_) {
      const auto feed = text_.find(u'\n', static_cast<std::size_t>(lineStart));
      const int lineEnd = feed == std::u16string_view::npos ? n_ : static_cast<int>(feed);
      line(lineStart, lineEnd);
      lineStart = lineEnd + 1;
    }
    return runs();
  }

 private:
  char16_t at(int p) const { return text_[static_cast<std::size_t>(p)]; }
  bool startsWith(std::u16string_view marker, int p) const {
    return p >= 0 && p + static_cast<int>(marker.size()) <= n_ &&
           text_.substr(static_cast<std::size_t>(p), marker.size()) == marker;
  }
  bool kept(int p) const { return p >= 0 && p < n_ && keptUntil_[p] >= 0; }
  bool wordAt(int p) const { return p >= 0 && p < n_ && isWord(at(p)); }

  void mark(int from, int to, bool masked) {
    for (int p = from; p < to; ++p) {
      marker_[p] = 1;
      if (masked) {
        masked_[p] = 1;
      }
    }
  }

  void apply(int p, int style, int spoiler, int link) {
    style_[p] |= style;
    if (spoiler >= 0) {
      spoiler_[p] = spoiler;
    }
    if (link >= 0) {
      link_[p] = link;
      style_[p] |= format_style::kLink;
    }
  }

  int fence(int from) const {
    for (int p = std::max(from, 0); p + 3 <= n_; ++p) {
      if (startsWith(u"```", p) && !kept(p) && !(p > 0 && at(p - 1) == u'\\')) {
        return p;
      }
    }
    return -1;
  }

  void blocks() {
    int from = 0;
    while (true) {
      const int open = fence(from);
      if (open < 0) {
        return;
      }
      const int close = fence(open + 3);
      if (close < 0) {
        return;  // an unclosed fence stays ordinary text
      }
      int bodyStart = open + 3;
      if (const auto language = languagePattern().matchAt(text_, bodyStart)) {
        bodyStart = language->end;
      }
      int bodyEnd = close;
      if (at(close - 1) == u'\n' && bodyStart < close - 1) {
        bodyEnd = close - 1;
      }
      bool blank = true;
      for (int p = bodyStart; p < bodyEnd && blank; ++p) {
        blank = isSpace(at(p));
      }
      if (bodyStart >= bodyEnd || blank) {
        from = close;  // the closing fence may open a block of its own
        continue;
      }
      mark(open, bodyStart, true);
      mark(bodyEnd, close + 3, true);
      for (int p = bodyStart; p < bodyEnd; ++p) {
        style_[p] |= format_style::kCode | format_style::kCodeBlock;
        masked_[p] = 1;
      }
      from = close + 3;
    }
  }

  void line(int from, int to) {
    int base = 0;
    if (to - from >= 3 && !masked_[from] && !kept(from) && at(from) == u'>' && at(from + 1) == u' ' &&
        !trim(text_.substr(static_cast<std::size_t>(from + 2), static_cast<std::size_t>(to - from - 2)))
             .empty()) {
      for (int p = from; p < from + 2; ++p) {
        bar_[p] = 1;
        masked_[p] = 1;
      }
      for (int p = from + 2; p < to; ++p) {
        style_[p] |= format_style::kQuote;
      }
      base = format_style::kQuote;
    } else if (const auto mark = itemPattern().matchAt(text_, from); mark && mark->end < to) {
      bool clear = true;
      for (int p = from; p < to && clear; ++p) {
        clear = !masked_[p] && (p >= mark->end || !kept(p));
      }
      if (clear) {
        for (int p = from; p < mark->end; ++p) {
          item_[p] = 1;
          masked_[p] = 1;
        }
      }
    }
    int p = from;
    while (p < to) {
      if (masked_[p]) {
        ++p;
        continue;
      }
      int stretchEnd = p;
      while (stretchEnd < to && !masked_[stretchEnd]) {
        ++stretchEnd;
      }
      inlineRead(p, stretchEnd, base, -1, -1);
      p = stretchEnd;
    }
  }

  bool escapable(char16_t c) const {
    return std::u16string_view(u"*_~`|[]>\\").find(c) != std::u16string_view::npos;
  }

  // The closing backtick of an inline code span opening at `a`, or -1; "``" is no span.
  int codeEnd(int a, int to) const {
    for (int p = a + 1; p < to; ++p) {
      if (at(p) == u'`') {
        return p == a + 1 ? -1 : p;
      }
    }
    return -1;
  }

  void inlineRead(int from, int to, int base, int spoiler, int link) {
    int a = from;
    while (a < to) {
      if (kept(a)) {
        const int end = std::min(std::max(keptUntil_[a], a + 1), to);
        for (int p = a; p < end; ++p) {
          apply(p, base, spoiler, link);
        }
        a = end;
        continue;
      }
      const char16_t c = at(a);
      if (c == u'\\' && a + 1 < to && escapable(at(a + 1)) && !kept(a + 1)) {
        marker_[a] = 1;
        apply(a + 1, base, spoiler, link);
        a += 2;
        continue;
      }
      if (c == u'`') {
        if (const int end = codeEnd(a, to); end >= 0) {
          marker_[a] = 1;
          marker_[end] = 1;
          for (int p = a + 1; p < end; ++p) {
            apply(p, base | format_style::kCode, spoiler, link);
          }
          a = end + 1;
          continue;
        }
      }
      if (c == u'[' && link < 0) {
        if (const int next = masked(a, to, base, spoiler); next >= 0) {
          a = next;
          continue;
        }
      }
      if (const int next = pair(a, to, base, spoiler, link); next >= 0) {
        a = next;
        continue;
      }
      apply(a, base, spoiler, link);
      ++a;
    }
  }

  // A masked link "[label](address)" at `a`; returns where reading goes on, or -1.
  int masked(int a, int to, int base, int spoiler) {
    const auto found = text_.find(u"](", static_cast<std::size_t>(a + 1));
    if (found == std::u16string_view::npos) {
      return -1;
    }
    const int close = static_cast<int>(found);
    const int addressStart = close + 2;
    if (addressStart >= to) {
      return -1;
    }
    const auto label = text_.substr(static_cast<std::size_t>(a + 1), static_cast<std::size_t>(close - a - 1));
    if (trim(label).empty() || label.find_first_of(u"[]") != std::u16string_view::npos) {
      return -1;
    }
    for (int p = a + 1; p < close; ++p) {
      if (kept(p)) {
        return -1;
      }
    }
    for (std::size_t index = 0; index < links_.size(); ++index) {
      const auto& range = links_[index];
      if (range.start != addressStart || range.end <= range.start || range.end >= to ||
          at(range.end) != u')') {
        continue;
      }
      // A label may never pose as another address.
      if (!MessageLink::find(label).empty() || MessageLink::openable(trim(label)) ||
          domainShape().search(label)) {
        return -1;
      }
      marker_[a] = 1;
      inlineRead(a + 1, close, base, spoiler, static_cast<int>(index));
      mark(close, range.end + 1, true);
      return range.end + 1;
    }
    return -1;
  }

  int pair(int a, int to, int base, int spoiler, int link) {
    for (std::size_t which = 0; which < kPairs.size(); ++which) {
      const auto& candidate = kPairs[which];
      const int width = static_cast<int>(candidate.marker.size());
      const int content = a + width;
      if (!startsWith(candidate.marker, a) || content >= to) {
        continue;
      }
      if (isSpace(at(content))) {
        continue;
      }
      if (width == 1 && at(content) == candidate.marker[0]) {
        continue;
      }
      if (candidate.wordBound && wordAt(a - 1)) {
        continue;
      }
      const int close = closer(which, content + 1, to);
      if (close < 0) {
        continue;
      }
      mark(a, content, false);
      mark(close, close + width, false);
      int inner = spoiler;
      if (candidate.bit == format_style::kSpoiler) {
        inner = spoilers_++;
      }
      inlineRead(content, close, base | candidate.bit, inner, link);
      return close + width;
    }
    return -1;
  }

  // The scan from a position depends only on the marker, the position and the stretch's end, so a position
  // once scanned in vain is remembered: hostile texts full of openers that never close stay linear.
  int closer(std::size_t which, int from, int to) {
    const auto& candidate = kPairs[which];
    auto& failed = failedTo_[which];
    if (failed.empty()) {
      failed.assign(static_cast<std::size_t>(n_), -1);
    }
    visited_.clear();
    const int width = static_cast<int>(candidate.marker.size());
    int p = from;
    while (p + width <= to) {
      if (failed[p] == to) {
        break;
      }
      visited_.push_back(p);
      if (kept(p)) {
        p = std::max(keptUntil_[p], p + 1);
        continue;
      }
      if (at(p) == u'\\' && p + 1 < to) {
        p += 2;
        continue;
      }
      if (at(p) == u'`') {
        if (const int end = codeEnd(p, to); end >= 0) {
          p = end + 1;
          continue;
        }
      }
      if (startsWith(candidate.marker, p) && !isSpace(at(p - 1)) && !kept(p + width - 1)) {
        int last = p;
        while (last + width < to && at(last + width) == candidate.marker[0] && !kept(last + width)) {
          ++last;
        }
        if ((width == 1 && last > p) || (candidate.wordBound && wordAt(last + width))) {
          p = last + width;
          continue;
        }
        return last;
      }
      ++p;
    }
    for (const int seen : visited_) {
      failed[seen] = to;
    }
    return -1;
  }

  bool sameRun(int p, int q) const {
    return style_[p] == style_[q] && marker_[p] == marker_[q] && bar_[p] == bar_[q] && item_[p] == item_[q] &&
           spoiler_[p] == spoiler_[q] && link_[p] == link_[q];
  }

  MessageFormat runs() const {
    MessageFormat format;
    int start = 0;
    while (start < n_) {
      int end = start + 1;
      while (end < n_ && sameRun(start, end)) {
        ++end;
      }
      format.runs.push_back(FormatRun{start, end, style_[start], marker_[start] != 0, bar_[start] != 0,
                                      item_[start] != 0, spoiler_[start], link_[start]});
      start = end;
    }
    format.spoilers = spoilers_;
    return format;
  }

  std::u16string_view text_;
  int n_;
  const std::vector<TextRange>& links_;
  std::vector<int> style_;
  std::vector<char> marker_;
  std::vector<char> bar_;
  std::vector<char> item_;
  std::vector<char> masked_;  // taken by block syntax; line and inline reading skip it
  std::vector<int> spoiler_;
  std::vector<int> link_;
  std::vector<int> keptUntil_;
  int spoilers_ = 0;
  std::array<std::vector<int>, kPairs.size()> failedTo_;  // per marker: the stretch end a scan failed for
  std::vector<int> visited_;
};

}  // namespace

std::string FormatRun::toString() const {
  std::string out = "FormatRun(" + std::to_string(start) + "-" + std::to_string(end) + " ";
  out += marker ? "marker" : bar ? "bar" : item ? "item" : std::to_string(style);
  if (spoiler != -1) {
    out += " s" + std::to_string(spoiler);
  }
  if (link != -1) {
    out += " l" + std::to_string(link);
  }
  return out + ")";
}

MessageFormat MessageFormat::parse(std::u16string_view text, const std::vector<TextRange>& keep,
                                   const std::vector<TextRange>& links) {
  if (text.empty()) {
    return {};
  }
  if (text.size() > static_cast<std::size_t>(kLongest) || !mayHave(text)) {
    return MessageFormat{{FormatRun{0, static_cast<int>(text.size())}}, 0};
  }
  return Reader(text, keep, links).read();
}

bool MessageFormat::isPlain() const {
  return std::all_of(runs.begin(), runs.end(), [](const FormatRun& run) {
    return run.style == 0 && !run.marker && !run.bar && !run.item;
  });
}

bool MessageFormat::hasItems() const {
  return std::any_of(runs.begin(), runs.end(), [](const FormatRun& run) { return run.item; });
}

std::u16string MessageFormat::plain(std::u16string_view text) {
  std::vector<TextRange> links;
  for (const auto& link : MessageLink::find(text)) {
    links.push_back({link.start, link.end});
  }
  const auto format = parse(text, {}, links);
  if (format.isPlain()) {
    return std::u16string(text);
  }
  std::u16string out;
  int lastSpoiler = -1;
  int shown = 0;
  for (const auto& run : format.runs) {
    if (run.marker || run.bar) {
      continue;
    }
    if (run.spoiler < 0) {
      out += text.substr(static_cast<std::size_t>(run.start), static_cast<std::size_t>(run.end - run.start));
      continue;
    }
    if (run.spoiler != lastSpoiler) {
      shown = 0;
      lastSpoiler = run.spoiler;
    }
    for (int p = run.start; p < run.end && shown < kSpoilerPreview; ++p, ++shown) {
      out += u'▒';
    }
  }
  return out;
}

std::pair<std::u16string, int> MessageFormat::itemMark(std::u16string_view itemText) {
  const auto mark = trim(itemText);
  std::size_t leading = 0;
  while (leading < itemText.size() && isWhite(itemText[leading])) {
    ++leading;
  }
  const int indent = std::clamp(static_cast<int>(leading) / 2, 0, 3);
  if (mark == u"-" || mark == u"*") {
    return {u"•", indent};
  }
  return {std::u16string(mark), indent};
}

}  // namespace doviridaz
