#include "crypto/pbkdf2.h"

#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

namespace crypto {

base::Bytes pbkdf2(Pbkdf2Digest digest, base::ByteView password, base::ByteView salt,
                   std::uint32_t iterations, std::size_t length) {
  if (iterations == 0 || iterations > INT_MAX || length > INT_MAX || password.size() > INT_MAX ||
      salt.size() > INT_MAX)
    throw std::invalid_argument("PBKDF2 parameters out of range");
  base::Bytes out(length);
  static const std::uint8_t empty = 0;
  const char* pass = password.empty() ? reinterpret_cast<const char*>(&empty)
                                      : reinterpret_cast<const char*>(password.data());
  if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), salt.empty() ? &empty : salt.data(),
                        static_cast<int>(salt.size()), static_cast<int>(iterations),
                        digest == Pbkdf2Digest::sha256 ? EVP_sha256() : EVP_sha512(),
                        static_cast<int>(length), out.data()) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return out;
}

}  // namespace crypto
