#pragma once

#include "crypto/tests/vectors.h"

// The sealing tests read the same published vectors as the primitives' own.
namespace net::testing {

using crypto::testing::caseName;
using crypto::testing::unhexed;
using crypto::testing::wycheproof;

}  // namespace net::testing
