#include "app/net/sealing/net_keys.h"

#include <algorithm>
#include <stdexcept>

#include "app/net/sealing/net_crypto.h"
#include "crypto/p256.h"

namespace net {

NetKeys::NetKeys(base::Bytes scalar, base::Bytes publicKey)
    : scalar_(std::move(scalar)), publicKey_(std::move(publicKey)) {}

NetKeys::~NetKeys() {
  base::wipe(scalar_);
}

NetKeys& NetKeys::operator=(const NetKeys& other) {
  if (this != &other) {
    base::wipe(scalar_);
    scalar_ = other.scalar_;
    publicKey_ = other.publicKey_;
  }
  return *this;
}

NetKeys& NetKeys::operator=(NetKeys&& other) noexcept {
  if (this != &other) {
    base::wipe(scalar_);
    scalar_ = std::move(other.scalar_);
    publicKey_ = std::move(other.publicKey_);
  }
  return *this;
}

NetKeys NetKeys::generate() {
  // Rejection sampling: a uniformly random scalar in [1, n − 1].
  for (;;) {
    base::Bytes d = NetCrypto::randomBytes(crypto::p256::scalarSize);
    if (crypto::p256::validScalar(d)) {
      base::Bytes pub = crypto::p256::publicKeyOf(d);
      return NetKeys(std::move(d), std::move(pub));
    }
    base::wipe(d);
  }
}

NetKeys NetKeys::fromScalar(base::ByteView bytes) {
  auto first = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
  const auto significant = static_cast<std::size_t>(bytes.end() - first);
  if (significant > crypto::p256::scalarSize) throw std::invalid_argument("not a P-256 private key");
  base::Bytes d(crypto::p256::scalarSize - significant, 0);
  d.insert(d.end(), first, bytes.end());
  if (!crypto::p256::validScalar(d)) {
    base::wipe(d);
    throw std::invalid_argument("not a P-256 private key");
  }
  base::Bytes pub = crypto::p256::publicKeyOf(d);
  return NetKeys(std::move(d), std::move(pub));
}

std::string NetKeys::id() const {
  return NetCrypto::idOf(publicKey_);
}

}  // namespace net
