#pragma once

#include <array>
#include <string_view>

namespace net::bip39 {

// The BIP-39 English word list, "abandon" to "zoo"; a word's position is its 11-bit value.
extern const std::array<std::string_view, 2048> english;

}  // namespace net::bip39
