#include "relay/hub/hub_crypto.h"

#include "crypto/hmac.h"
#include "crypto/p256.h"
#include "crypto/pbkdf2.h"
#include "crypto/random.h"
#include "crypto/sha256.h"

namespace relay::crypto {

// Every primitive comes from crypto/, the library the app and the native library share; these are the
// hub's names for them.

base::Bytes sha256(base::ByteView bytes) {
  return ::crypto::sha256(bytes);
}

std::string sha256Hex(std::string_view text) {
  return base::toHex(sha256(base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

base::Bytes hmacSha256(base::ByteView key, base::ByteView message) {
  return ::crypto::hmacSha256(key, message);
}

base::Bytes pbkdf2Sha256(base::ByteView password, base::ByteView salt, int iterations) {
  return ::crypto::pbkdf2(::crypto::Pbkdf2Digest::sha256, password, salt,
                          static_cast<std::uint32_t>(iterations), 32);
}

base::Bytes randomBytes(std::size_t n) {
  return ::crypto::randomBytes(n);
}

std::string nameOf(base::ByteView key) {
  const auto digest = sha256(key);
  return base::toHex(base::ByteView(digest).first(16));
}

bool isKey(base::ByteView key) {
  return ::crypto::p256::isPublicKey(key);
}

bool verify(base::ByteView key, base::ByteView message, base::ByteView signature) {
  return ::crypto::p256::verify(key, message, signature);
}

bool isScalar(base::ByteView scalar) {
  return ::crypto::p256::validScalar(scalar);
}

std::optional<base::Bytes> publicOf(base::ByteView scalar) {
  if (!::crypto::p256::validScalar(scalar)) return std::nullopt;
  return ::crypto::p256::publicKeyOf(scalar);
}

}  // namespace relay::crypto
