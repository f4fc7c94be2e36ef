#pragma once

#include "base/bytes.h"

namespace crypto {

// Bytes from the operating system's secure generator (through OpenSSL's); throws std::runtime_error when
// the generator fails.
base::Bytes randomBytes(std::size_t count);

}  // namespace crypto
