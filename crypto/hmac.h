#pragma once

#include "base/bytes.h"

namespace crypto {

// HMAC-SHA-256 of the data under the key (any length, empty included), 32 bytes.
base::Bytes hmacSha256(base::ByteView key, base::ByteView data);

// HKDF-SHA-256 (RFC 5869): PRK = HMAC(salt, input key), then `length` bytes of the expansion with info.
// Throws std::invalid_argument when more than 255 blocks (8160 bytes) are asked for.
base::Bytes hkdfSha256(base::ByteView inputKey, base::ByteView info, base::ByteView salt, std::size_t length);

}  // namespace crypto
