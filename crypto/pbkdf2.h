#pragma once

#include <cstdint>

#include "base/bytes.h"

namespace crypto {

enum class Pbkdf2Digest { sha256, sha512 };

// PBKDF2 with HMAC over the chosen digest (RFC 8018).
base::Bytes pbkdf2(Pbkdf2Digest digest, base::ByteView password, base::ByteView salt,
                   std::uint32_t iterations, std::size_t length);

}  // namespace crypto
