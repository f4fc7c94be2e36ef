#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/task.h"

namespace settings {

// The PIN's rules: 4 to 8 ASCII digits, an Argon2id verifier made on a worker, and a comparison whose time
// does not depend on where two verifiers differ.
class PinHash {
 public:
  static bool valid(std::string_view pin);
  static base::Task<base::Bytes> of(std::string pin, base::Bytes salt, std::int64_t m, std::int64_t t);
  static bool same(base::ByteView a, base::ByteView b);
};

}  // namespace settings
