#pragma once

#include "base/bytes.h"

namespace crypto {

// Deterministic ECDSA nonces by HMAC-DRBG with HMAC-SHA-256 (RFC 6979, section 3.2), for curves whose order
// and digest both have 256 bits (P-256 and secp256k1 with SHA-256). K and V are wiped when the object goes.
class Rfc6979 {
 public:
  // order: the group order q, 32 bytes big-endian; privateKey: x, 32 bytes; digest: h1, 32 bytes.
  Rfc6979(base::ByteView order, base::ByteView privateKey, base::ByteView digest);
  ~Rfc6979();
  Rfc6979(const Rfc6979&) = delete;
  Rfc6979& operator=(const Rfc6979&) = delete;

  // The next candidate k, 32 bytes, with 1 <= k < q. Asking again (when k gave r = 0 or s = 0) continues the
  // generator as the RFC says.
  base::Bytes next();

 private:
  void hmacInto(base::Bytes& out, std::initializer_list<base::ByteView> parts) const;

  base::Bytes order_;
  base::Bytes k_;
  base::Bytes v_;
  bool started_ = false;
};

}  // namespace crypto
