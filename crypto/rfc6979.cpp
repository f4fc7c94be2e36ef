#include "crypto/rfc6979.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "crypto/hmac.h"

namespace crypto {
namespace {

constexpr std::size_t kSize = 32;

// All ones when the condition bit is 1, zero otherwise.
std::uint8_t maskOf(unsigned bit) {
  return static_cast<std::uint8_t>(0u - (bit & 1u));
}

// 1 when a < b as 32-byte big-endian numbers: the borrow out of a − b, taken over every byte so the time does
// not depend on where the numbers differ. The difference goes to `difference` when asked for.
unsigned borrowOf(base::ByteView a, base::ByteView b, std::uint8_t* difference = nullptr) {
  unsigned borrow = 0;
  for (std::size_t i = kSize; i-- > 0;) {
    const unsigned d = unsigned{a[i]} - unsigned{b[i]} - borrow;
    borrow = (d >> 8) & 1u;
    if (difference != nullptr) difference[i] = static_cast<std::uint8_t>(d);
  }
  return borrow;
}

// 1 when any byte is not zero, again over every byte.
unsigned nonZero(base::ByteView value) {
  unsigned any = 0;
  for (std::uint8_t b : value)
    any |= b;
  return (any + 0xFFu) >> 8;
}

// bits2octets: the digest reduced modulo q. Both are 256-bit numbers, so one subtraction is enough; like
// every comparison here it is always computed and the result chosen by mask.
base::Bytes reduced(base::ByteView digest, base::ByteView order) {
  base::Bytes out(digest.begin(), digest.end());
  std::uint8_t difference[kSize];
  const std::uint8_t keep = maskOf(borrowOf(digest, order, difference));
  for (std::size_t i = 0; i < kSize; ++i)
    out[i] = static_cast<std::uint8_t>((out[i] & keep) | (difference[i] & static_cast<std::uint8_t>(~keep)));
  OPENSSL_cleanse(difference, sizeof difference);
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
    // Whether this candidate is taken is all the loop shows; the candidate's bytes do not steer the time.
    if ((nonZero(v_) & borrowOf(v_, order_)) != 0) return v_;
  }
}

void Rfc6979::hmacInto(base::Bytes& out, std::initializer_list<base::ByteView> parts) const {
  // Written straight over K or V: every input is read into the inner hash before `out` changes.
  hmacSha256Into(k_, parts, out.data());
}

}  // namespace crypto
