#include "app/net/sealing/rfc6979.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>

namespace net {
namespace {

constexpr std::size_t kSize = 32;

bool isZero(base::ByteView value) {
  return std::all_of(value.begin(), value.end(), [](std::uint8_t b) { return b == 0; });
}

// Big-endian comparison of two 32-byte numbers.
bool lessThan(base::ByteView a, base::ByteView b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// bits2octets: the digest reduced modulo q. Both are 256-bit numbers, so one subtraction is enough.
base::Bytes reduced(base::ByteView digest, base::ByteView order) {
  base::Bytes out(digest.begin(), digest.end());
  if (lessThan(out, order)) return out;
  int borrow = 0;
  for (std::size_t i = kSize; i-- > 0;) {
    int d = int{out[i]} - int{order[i]} - borrow;
    borrow = d < 0 ? 1 : 0;
    out[i] = static_cast<std::uint8_t>(d + (borrow << 8));
  }
  return out;
}

}  // namespace

Rfc6979::Rfc6979(base::ByteView order, base::ByteView privateKey, base::ByteView digest)
    : order_(order.begin(), order.end()), k_(kSize, 0x00), v_(kSize, 0x01) {
  if (order.size() != kSize || privateKey.size() != kSize || digest.size() != kSize)
    throw std::invalid_argument("RFC 6979 nonces need 32-byte values");
  base::Bytes h = reduced(digest, order);
  const std::uint8_t zero = 0x00, one = 0x01;
  hmacInto(k_, {v_, {&zero, 1}, privateKey, h});
  hmacInto(v_, {v_});
  hmacInto(k_, {v_, {&one, 1}, privateKey, h});
  hmacInto(v_, {v_});
  base::wipe(h);
}

Rfc6979::~Rfc6979() {
  base::wipe(k_);
  base::wipe(v_);
}

base::Bytes Rfc6979::next() {
  const std::uint8_t zero = 0x00;
  for (;;) {
    if (started_) {
      hmacInto(k_, {v_, {&zero, 1}});
      hmacInto(v_, {v_});
    }
    started_ = true;
    // qlen equals hlen, so one block of V is T.
    hmacInto(v_, {v_});
    if (!isZero(v_) && lessThan(v_, order_)) return v_;
  }
}

void Rfc6979::hmacInto(base::Bytes& out, std::initializer_list<base::ByteView> parts) const {
  base::Bytes input = base::concat(parts);
  unsigned int length = 0;
  std::uint8_t digest[EVP_MAX_MD_SIZE];
  const bool ok = HMAC(EVP_sha256(), k_.data(), static_cast<int>(k_.size()), input.data(), input.size(),
                       digest, &length) != nullptr;
  base::wipe(input);
  if (!ok || length != kSize) throw std::runtime_error("HMAC-SHA-256 failed");
  std::copy(digest, digest + kSize, out.begin());
  OPENSSL_cleanse(digest, sizeof digest);
}

}  // namespace net
