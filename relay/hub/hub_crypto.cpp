#include "relay/hub/hub_crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "relay/p256/p256.h"
#include "relay/sha256/sha256.h"

namespace relay::crypto {

// Signatures, keys and digests come from the relay's one P-256 and SHA-256 implementation; this file
// adds the hub's few other primitives.

base::Bytes sha256(base::ByteView bytes) {
  return relay::sha256(bytes);
}

std::string sha256Hex(std::string_view text) {
  return base::toHex(sha256(base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

base::Bytes hmacSha256(base::ByteView key, base::ByteView message) {
  base::Bytes out(32);
  unsigned int n = 32;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(),
       &n);
  return out;
}

base::Bytes pbkdf2Sha256(base::ByteView password, base::ByteView salt, int iterations) {
  base::Bytes out(32);
  PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                    salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha256(), 32, out.data());
  return out;
}

base::Bytes randomBytes(std::size_t n) {
  base::Bytes out(n);
  if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) throw std::runtime_error("no secure random bytes");
  return out;
}

std::string nameOf(base::ByteView key) {
  const auto digest = sha256(key);
  return base::toHex(base::ByteView(digest).first(16));
}

bool isKey(base::ByteView key) {
  return P256::isKey(key);
}

bool verify(base::ByteView key, base::ByteView message, base::ByteView signature) {
  return P256::verify(key, message, signature);
}

bool isScalar(base::ByteView scalar) {
  try {
    P256::publicOf(scalar);
    return true;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

std::optional<base::Bytes> publicOf(base::ByteView scalar) {
  try {
    return P256::publicOf(scalar);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace relay::crypto
