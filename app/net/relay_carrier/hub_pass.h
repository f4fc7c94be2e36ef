#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// The proof that this account knows a relay's pass phrase, without sending the phrase: the phrase is
// stretched with the relay's salt into a pass key, and the sign-in challenge and account id are signed
// with it.
class HubPass {
 public:
  static constexpr std::uint32_t kIterations = 20000;

  // One to 64 characters, each 0-9 or a-z.
  static bool saltOk(const base::Json& value);
  // PBKDF2-HMAC-SHA-256 of the phrase over the pass label, a blank and the salt: 32 bytes.
  static base::Bytes keyNow(std::string_view phrase, std::string_view salt);
  // The same, stretched on a worker; the last four asked are kept, so a reconnect does not pay again and
  // concurrent sign-ins share one computation. A computation that failed is not kept.
  static base::Task<base::Bytes> keyOf(const std::string& phrase, const std::string& salt);
  // Hex of HMAC-SHA-256 under the key of the proof label, the challenge and the 16 bytes of the id.
  static std::string proof(base::ByteView key, base::ByteView challenge, std::string_view id);

  static constexpr std::size_t kCacheSize = 4;
  // How many computations are kept now (for tests).
  static std::size_t cached();
};

}  // namespace net
