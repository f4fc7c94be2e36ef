#pragma once

#include <string>

#include "base/bytes.h"

namespace net {

// A P-256 key pair: the private scalar and the compressed public key. The scalar is wiped when the pair goes.
class NetKeys {
 public:
  // A new pair from the random generator.
  static NetKeys generate();
  // The pair of a private key given as a big-endian number (leading zero bytes allowed). Throws
  // std::invalid_argument unless 0 < d < n.
  static NetKeys fromScalar(base::ByteView bytes);

  NetKeys(const NetKeys& other) = default;
  NetKeys(NetKeys&& other) = default;
  NetKeys& operator=(const NetKeys& other);
  NetKeys& operator=(NetKeys&& other) noexcept;
  ~NetKeys();

  // d as exactly 32 big-endian bytes.
  const base::Bytes& scalar() const { return scalar_; }
  // d·G, 33 bytes compressed.
  const base::Bytes& publicKey() const { return publicKey_; }
  // NetCrypto::idOf(publicKey()).
  std::string id() const;

 private:
  NetKeys(base::Bytes scalar, base::Bytes publicKey);

  base::Bytes scalar_;
  base::Bytes publicKey_;
};

}  // namespace net
