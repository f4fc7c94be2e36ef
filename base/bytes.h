#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

Bytes bytesOf(std::string_view text);
std::string textOf(ByteView bytes);
Bytes concat(std::initializer_list<ByteView> parts);

// Lower-case hex; the reader takes either case and refuses odd lengths and other characters.
std::string toHex(ByteView bytes);
std::optional<Bytes> fromHex(std::string_view hex);

// Standard alphabet with padding.
std::string toBase64(ByteView bytes);
// URL-safe alphabet; padding only when asked for, as most wire formats here leave it off.
std::string toBase64Url(ByteView bytes, bool padded = false);
// Both readers refuse characters outside their alphabet; padding is optional but must be right when present.
std::optional<Bytes> fromBase64(std::string_view text);
std::optional<Bytes> fromBase64Url(std::string_view text);

// Compares in time that depends only on the lengths.
bool equalInConstantTime(ByteView a, ByteView b);

// Overwrites memory that held a secret in a way the compiler cannot drop.
void wipe(void* data, std::size_t size);
inline void wipe(Bytes& bytes) {
  wipe(bytes.data(), bytes.size());
}

}  // namespace base
