#pragma once

#include <string>
#include <string_view>

namespace doviridaz {

// Message positions count UTF-16 code units, the way peers count them; these move text across that line.
// Broken UTF-8 or lone surrogates become U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace doviridaz
