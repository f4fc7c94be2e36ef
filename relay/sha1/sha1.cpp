#include "relay/sha1/sha1.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <new>

namespace relay {

base::Bytes sha1(base::ByteView bytes) {
  base::Bytes digest(20);
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 || length != 20)
    throw std::bad_alloc();
  return digest;
}

base::Bytes hmacSha1(base::ByteView key, base::ByteView message) {
  base::Bytes digest(20);
  unsigned int length = 0;
  static const unsigned char none = 0;
  if (HMAC(EVP_sha1(), key.empty() ? &none : key.data(), static_cast<int>(key.size()), message.data(),
           message.size(), digest.data(), &length) == nullptr ||
      length != 20)
    throw std::bad_alloc();
  return digest;
}

}  // namespace relay
