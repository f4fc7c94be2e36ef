#include "crypto/hmac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "crypto/sha256_method.h"

namespace crypto {
namespace {

constexpr std::size_t kBlock = 32;
constexpr std::size_t kHashBlock = 64;

struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

void need(bool ok) {
  if (!ok) throw std::runtime_error("HMAC-SHA-256 failed");
}

}  // namespace

// HMAC written out over the prefetched SHA-256 (RFC 2104): H((K ^ opad) ‖ H((K ^ ipad) ‖ data)). The
// one-shot HMAC() looks up both the MAC and the digest on every call, which cost several times the hashing
// itself in signing, where each signature runs at least five of them.
void hmacSha256Into(base::ByteView key, std::initializer_list<base::ByteView> parts, std::uint8_t* out) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  need(context != nullptr);
  std::uint8_t pad[kHashBlock] = {};
  std::uint8_t inner[kBlock];
  unsigned int length = 0;
  bool ok = true;
  if (key.size() > kHashBlock) {
    ok = EVP_Digest(key.data(), key.size(), pad, &length, sha256Method(), nullptr) == 1;
  } else {
    std::copy(key.begin(), key.end(), pad);
  }
  for (std::uint8_t& b : pad)
    b ^= 0x36;
  ok = ok && EVP_DigestInit_ex2(context.get(), sha256Method(), nullptr) == 1 &&
       EVP_DigestUpdate(context.get(), pad, kHashBlock) == 1;
  for (base::ByteView part : parts)
    ok = ok && (part.empty() || EVP_DigestUpdate(context.get(), part.data(), part.size()) == 1);
  ok = ok && EVP_DigestFinal_ex(context.get(), inner, &length) == 1;
  for (std::uint8_t& b : pad)
    b ^= 0x36 ^ 0x5c;
  ok = ok && EVP_DigestInit_ex2(context.get(), sha256Method(), nullptr) == 1 &&
       EVP_DigestUpdate(context.get(), pad, kHashBlock) == 1 &&
       EVP_DigestUpdate(context.get(), inner, kBlock) == 1 &&
       EVP_DigestFinal_ex(context.get(), out, &length) == 1;
  OPENSSL_cleanse(pad, sizeof pad);
  OPENSSL_cleanse(inner, sizeof inner);
  if (!ok) OPENSSL_cleanse(out, kBlock);
  need(ok);
}

base::Bytes hmacSha256(base::ByteView key, base::ByteView data) {
  base::Bytes out(kBlock);
  hmacSha256Into(key, {data}, out.data());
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
