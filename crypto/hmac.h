#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/bytes.h"

namespace crypto {

// HMAC-SHA-256 of the data under the key (any length, empty included), 32 bytes.
base::Bytes hmacSha256(base::ByteView key, base::ByteView data);
// The same over the parts one after another, written to `out` (32 bytes), with no copy of the data.
void hmacSha256Into(base::ByteView key, std::initializer_list<base::ByteView> parts, std::uint8_t* out);

// HKDF-SHA-256 (RFC 5869): PRK = HMAC(salt, input key), then `length` bytes of the expansion with info.
// Throws std::invalid_argument when more than 255 blocks (8160 bytes) are asked for.
base::Bytes hkdfSha256(base::ByteView inputKey, base::ByteView info, base::ByteView salt, std::size_t length);

}  // namespace crypto
