#include "app/doviridaz/message/message_link.h"

#include "app/doviridaz/message/text_pattern.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

const TextPattern& linkPattern() {
  static const TextPattern pattern(u"(https?://[^\\s]+|www\\.[^\\s]+)", true);
  return pattern;
}

char16_t lowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool startsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(text[i]) != prefix[i]) {
      return false;
    }
  }
  return true;
}

bool trailingPunctuation(char16_t c) {
  return std::u16string_view(u".,;:!?'\"*_~|`").find(c) != std::u16string_view::npos;
}

// A closing bracket stays once any opener of its kind stands earlier in the link; pairs are not counted.
bool unopenedBracket(std::u16string_view before, char16_t c) {
  const char16_t opener = c == u')' ? u'(' : c == u']' ? u'[' : c == u'}' ? u'{' : 0;
  return opener != 0 && before.find(opener) == std::u16string_view::npos;
}

bool isAsciiAlpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Characters a host name may hold as written. Anything else (quotes, angle brackets, backslashes, controls)
// makes the address one we do not open, rather than one we repair.
bool hostCharacter(char16_t c) {
  return c >= 0x80 || isAsciiAlpha(c) || isAsciiDigit(c) ||
         std::u16string_view(u"-._~!$&'()*+,;=%").find(c) != std::u16string_view::npos;
}

// The host of an absolute http(s) address, or nothing when the address does not parse as one.
std::optional<std::u16string_view> httpHost(std::u16string_view address) {
  const auto colon = address.find(u':');
  if (colon == std::u16string_view::npos || colon == 0 || !isAsciiAlpha(address[0])) {
    return std::nullopt;
  }
  const auto scheme = address.substr(0, colon);
  for (const char16_t c : scheme) {
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.') {
      return std::nullopt;
    }
  }
  if (!startsWithFolded(scheme, u"http") ||
      (scheme.size() != 4 && !(scheme.size() == 5 && lowerAscii(scheme[4]) == u's'))) {
    return std::nullopt;
  }
  auto rest = address.substr(colon + 1);
  if (rest.substr(0, 2) != u"//") {
    return std::u16string_view();
  }
  rest = rest.substr(2);
  auto authority = rest.substr(0, rest.find_first_of(u"/?#"));
  if (const auto at = authority.rfind(u'@'); at != std::u16string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (!authority.empty() && authority[0] == u'[') {
    const auto close = authority.find(u']');
    if (close == std::u16string_view::npos) {
      return std::nullopt;
    }
    const auto host = authority.substr(1, close - 1);
    for (const char16_t c : host) {
      if (!isAsciiDigit(c) && !isAsciiAlpha(c) && c != u':' && c != u'.') {
        return std::nullopt;
      }
    }
    const auto after = authority.substr(close + 1);
    if (!after.empty() && after[0] != u':') {
      return std::nullopt;
    }
    for (const char16_t c : after.substr(after.empty() ? 0 : 1)) {
      if (!isAsciiDigit(c)) {
        return std::nullopt;
      }
    }
    return host;
  }
  auto host = authority;
  if (const auto portColon = authority.rfind(u':'); portColon != std::u16string_view::npos) {
    host = authority.substr(0, portColon);
    for (const char16_t c : authority.substr(portColon + 1)) {
      if (!isAsciiDigit(c)) {
        return std::nullopt;
      }
    }
  }
  for (const char16_t c : host) {
    if (!hostCharacter(c)) {
      return std::nullopt;
    }
  }
  return host;
}

}  // namespace

std::vector<MessageLink> MessageLink::find(std::u16string_view text) {
  std::vector<MessageLink> links;
  int from = 0;
  while (auto match = linkPattern().search(text, from)) {
    from = match->end > from ? match->end : from + 1;
    int end = match->end;
    while (end > match->start) {
      const char16_t last = text[static_cast<std::size_t>(end - 1)];
      const auto before = text.substr(static_cast<std::size_t>(match->start),
                                      static_cast<std::size_t>(end - 1 - match->start));
      if (!trailingPunctuation(last) && !unopenedBracket(before, last)) {
        break;
      }
      --end;
    }
    const auto written =
        text.substr(static_cast<std::size_t>(match->start), static_cast<std::size_t>(end - match->start));
    if (auto url = openable(written)) {
      links.push_back(MessageLink{match->start, end, std::move(*url)});
    }
  }
  return links;
}

std::optional<std::string> MessageLink::openable(std::u16string_view text) {
  std::u16string address(text);
  if (startsWithFolded(address, u"www.")) {
    address.insert(0, u"https://");
  }
  const auto host = httpHost(address);
  if (!host) {
    return std::nullopt;
  }
  std::size_t partStart = 0;
  int parts = 0;
  while (true) {
    const auto dot = host->find(u'.', partStart);
    const auto part = host->substr(
        partStart, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - partStart);
    if (part.empty()) {
      return std::nullopt;
    }
    ++parts;
    if (dot == std::u16string_view::npos) {
      break;
    }
    partStart = dot + 1;
  }
  if (parts < 2) {
    return std::nullopt;
  }
  return toUtf8(address);
}

}  // namespace doviridaz
