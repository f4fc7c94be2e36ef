#pragma once

// The few primitives the hub and its books need: SHA-256, HMAC, PBKDF2 and P-256 checks over compressed
// keys and raw r||s signatures, as the hub names them; all of them come from crypto/.

#include <optional>
#include <string>

#include "base/bytes.h"

namespace relay::crypto {

base::Bytes sha256(base::ByteView bytes);
std::string sha256Hex(std::string_view text);
base::Bytes hmacSha256(base::ByteView key, base::ByteView message);
base::Bytes pbkdf2Sha256(base::ByteView password, base::ByteView salt, int iterations);
base::Bytes randomBytes(std::size_t n);

// The name a public key goes by: hex of the first 16 bytes of its SHA-256.
std::string nameOf(base::ByteView key);

// Only the 33-byte compressed form is a key; signatures are exactly 64 bytes with r and s in 1..n-1.
// Either half of s verifies. Malformed input gives false, never an error.
bool isKey(base::ByteView key);
bool verify(base::ByteView key, base::ByteView message, base::ByteView signature);

// The compressed public key of a scalar in 1..n-1; nullopt outside that range.
std::optional<base::Bytes> publicOf(base::ByteView scalar);
// Whether 32 big-endian bytes lie in 1..n-1.
bool isScalar(base::ByteView scalar);

}  // namespace relay::crypto
