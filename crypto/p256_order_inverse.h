#pragma once

#include <array>
#include <cstdint>

#include "base/bytes.h"

namespace crypto::p256 {

// a⁻¹ mod n for the P-256 group order n, for a secret 0 < a < n given as 32 bytes big-endian (an a of 0
// gives 0). The run and the memory touched do not depend on a: a fixed count of branch-free gcd steps.
// Throws std::invalid_argument for another size.
std::array<std::uint8_t, 32> inverseModOrder(base::ByteView a);

}  // namespace crypto::p256
