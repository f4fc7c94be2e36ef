#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Upper-case ASCII letters lowered; every other byte as it was (names, hosts, hex and keys are ASCII).
std::string asciiLower(std::string_view text);

// Without leading and trailing ASCII white space.
std::string_view trimmed(std::string_view text);

// The length of UTF-8 text in UTF-16 code units, the way peers count characters.
std::size_t utf16Length(std::string_view text);

}  // namespace base
