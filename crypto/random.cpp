#include "crypto/random.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace crypto {

base::Bytes randomBytes(std::size_t count) {
  base::Bytes out(count);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t step = std::min<std::size_t>(count - done, 1 << 20);
    if (RAND_bytes(out.data() + done, static_cast<int>(step)) != 1)
      throw std::runtime_error("the secure random source failed");
    done += step;
  }
  return out;
}

}  // namespace crypto
