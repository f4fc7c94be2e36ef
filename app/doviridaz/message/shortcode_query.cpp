#include "app/doviridaz/message/shortcode_query.h"

#include "app/doviridaz/message/text_pattern.h"

namespace doviridaz {
namespace {

bool codeCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'+' || c == u'-';
}

// A letter or number of any script, read as a whole character even outside the basic plane.
const TextPattern& letterOrNumberBefore() {
  static const TextPattern pattern(u"[\\p{L}\\p{N}]");
  return pattern;
}

}  // namespace

std::optional<ShortcodeQuery> ShortcodeQuery::at(std::u16string_view text, int caret) {
  if (caret < 0 || caret > static_cast<int>(text.size())) {
    return std::nullopt;
  }
  int from = caret;
  while (from > 0 && codeCharacter(text[from - 1])) {
    --from;
  }
  const int colon = from - 1;
  if (colon < 0 || text[colon] != u':' || caret - from < 2) {
    return std::nullopt;
  }
  if (colon > 0) {
    const bool pair = colon >= 2 && text[colon - 2] >= 0xD800 && text[colon - 2] <= 0xDBFF &&
                      text[colon - 1] >= 0xDC00 && text[colon - 1] <= 0xDFFF;
    const auto before = letterOrNumberBefore().matchAt(text.substr(0, static_cast<std::size_t>(colon)),
                                                       pair ? colon - 2 : colon - 1);
    if (before && before->end == colon) {
      return std::nullopt;
    }
  }
  return ShortcodeQuery{colon, std::u16string(text.substr(static_cast<std::size_t>(from),
                                                          static_cast<std::size_t>(caret - from)))};
}

}  // namespace doviridaz
