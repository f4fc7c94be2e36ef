#include "app/doviridaz/message/utf16.h"

#include <unicode/unistr.h>

namespace doviridaz {

std::u16string toUtf16(std::string_view utf8) {
  const auto text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  icu::UnicodeString(false, utf16.data(), static_cast<int32_t>(utf16.size())).toUTF8String(out);
  return out;
}

}  // namespace doviridaz
