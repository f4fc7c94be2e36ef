#pragma once

#include <stdexcept>

#include "base/bytes.h"

namespace relay {

// ECDSA over P-256 with the relay's fixed forms: 33-byte compressed public keys, 32-byte private scalars and
// 64-byte signatures r||s over SHA-256 of the message. Secret arithmetic runs through OpenSSL's
// constant-time scalar multiplication; high s values verify like low ones.
class P256 {
 public:
  // Signs SHA-256(message) with the caller's nonce. Throws std::invalid_argument with "a secret number of
  // nothing" when the nonce is 0 modulo the order, "a secret number that signs nothing" when r or s is 0.
  static base::Bytes sign(base::ByteView scalar, base::ByteView message, base::ByteView nonce);
  // Signs with a nonce drawn fresh from the system's secure random source.
  static base::Bytes sign(base::ByteView scalar, base::ByteView message);

  // False for every malformed key or signature; never throws for bad input.
  static bool verify(base::ByteView key, base::ByteView message, base::ByteView signature);

  // Compressed public key of a scalar in 1..n-1; throws std::invalid_argument for any other scalar.
  static base::Bytes publicOf(base::ByteView scalar);

  static bool isKey(base::ByteView bytes);

  // 32 random bytes whose value lies in 1..n-1: a fresh private scalar or nonce.
  static base::Bytes randomScalar();
};

}  // namespace relay
