#pragma once

#include <string>

namespace settings {

// An address or key shortened for a row: the first 6 characters, "…" and the last 4; shorter texts as
// they are.
std::string shortAddress(const std::string& text);
// The address without its "0x", in groups of 10 characters, two groups to a line.
std::string addressLines(const std::string& address);

}  // namespace settings
