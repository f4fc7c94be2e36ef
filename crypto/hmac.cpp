#include "crypto/hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace crypto {
namespace {

constexpr std::size_t kBlock = 32;

}  // namespace

base::Bytes hmacSha256(base::ByteView key, base::ByteView data) {
  base::Bytes out(kBlock);
  unsigned int length = 0;
  // OpenSSL wants a non-null key pointer even for an empty key.
  static const std::uint8_t empty = 0;
  if (HMAC(EVP_sha256(), key.empty() ? &empty : key.data(), static_cast<int>(key.size()), data.data(),
           data.size(), out.data(), &length) == nullptr ||
      length != kBlock)
    throw std::runtime_error("HMAC-SHA-256 failed");
  return out;
}

base::Bytes hkdfSha256(base::ByteView inputKey, base::ByteView info, base::ByteView salt,
                       std::size_t length) {
  if (length > 255 * kBlock) throw std::invalid_argument("HKDF-SHA-256 gives at most 8160 bytes");
  base::Bytes prk = hmacSha256(salt, inputKey);
  base::Bytes out;
  out.reserve(length + kBlock);
  base::Bytes block;
  for (std::uint8_t counter = 1; out.size() < length; ++counter) {
    base::Bytes input = base::concat({block, info, {&counter, 1}});
    base::wipe(block);
    block = hmacSha256(prk, input);
    base::wipe(input);
    out.insert(out.end(), block.begin(), block.end());
  }
  base::wipe(block);
  base::wipe(prk);
  // The tail beyond `length` held key material too.
  base::wipe(out.data() + length, out.size() - length);
  out.resize(length);
  return out;
}

}  // namespace crypto
