#include "app/doviridaz/message/mention_query.h"

#include <unicode/uchar.h>

#include "app/doviridaz/message/text_pattern.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

constexpr int kWindow = 41;

const TextPattern& joined() {
  static const TextPattern pattern(u"[\\p{L}\\p{N}_.@/:+\\-]");
  return pattern;
}

bool isHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string MentionQuery::toString() const {
  return "MentionQuery(" + std::to_string(start) + " \"" + toUtf8(text) + "\")";
}

std::optional<MentionQuery> MentionQuery::at(std::u16string_view text, int caret,
                                             const std::vector<Mention>& mentions) {
  if (caret <= 0 || caret > static_cast<int>(text.size())) {
    return std::nullopt;
  }
  for (int i = caret - 1; i >= 0 && caret - i <= kWindow; --i) {
    const char16_t c = text[static_cast<std::size_t>(i)];
    if (c == u'\n' || c == u'\r') {
      return std::nullopt;
    }
    if (c != u'@') {
      continue;
    }
    if (i > 0) {
      const int before = i >= 2 && isHigh(text[i - 2]) && isLow(text[i - 1]) ? i - 2 : i - 1;
      if (const auto hit = joined().matchAt(text.substr(0, static_cast<std::size_t>(i)), before);
          hit && hit->end == i) {
        return std::nullopt;
      }
    }
    std::u16string typed(
        text.substr(static_cast<std::size_t>(i + 1), static_cast<std::size_t>(caret - i - 1)));
    if (!typed.empty() && u_isUWhiteSpace(typed[0])) {
      return std::nullopt;
    }
    for (const auto& mention : mentions) {
      if (mention.start <= i && mention.end() > i) {
        return std::nullopt;
      }
    }
    return MentionQuery{i, std::move(typed)};
  }
  return std::nullopt;
}

}  // namespace doviridaz
