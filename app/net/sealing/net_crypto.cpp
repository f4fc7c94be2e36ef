#include "app/net/sealing/net_crypto.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

#include "app/net/sealing/seal_labels.h"
#include "app/net/sealing/verdict_memory.h"
#include "crypto/fast_gcm.h"
#include "crypto/hmac.h"
#include "crypto/p256.h"
#include "crypto/random.h"
#include "crypto/sha256.h"

namespace net {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The memory keys on a digest of the exact triple, each part length-prefixed, so two entries share a key only
// when all three byte strings are equal, and the memory stays small however long the messages are.
std::string tripleKey(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::string key(SHA256_DIGEST_LENGTH, '\0');
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  for (base::ByteView part : {publicKey, signature, message}) {
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i)
      length[i] = static_cast<std::uint8_t>(std::uint64_t{part.size()} >> (56 - 8 * i));
    ok = ok && EVP_DigestUpdate(ctx, length, sizeof length) == 1 &&
         EVP_DigestUpdate(ctx, part.data(), part.size()) == 1;
  }
  ok = ok && EVP_DigestFinal_ex(ctx, reinterpret_cast<unsigned char*>(key.data()), nullptr) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("SHA-256 failed");
  return key;
}

}  // namespace

std::string NetCrypto::hex(base::ByteView bytes) {
  return base::toHex(bytes);
}

base::Bytes NetCrypto::unhex(std::string_view text) {
  base::Bytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) throw std::invalid_argument("not hexadecimal text");
    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return out;
}

base::Bytes NetCrypto::sha256(base::ByteView bytes) {
  return crypto::sha256(bytes);
}

base::Bytes NetCrypto::hmac(base::ByteView key, base::ByteView data) {
  return crypto::hmacSha256(key, data);
}

base::Bytes NetCrypto::hkdf(base::ByteView inputKey, base::ByteView info, base::ByteView salt) {
  return crypto::hkdfSha256(inputKey, info, salt, 32);
}

base::Bytes NetCrypto::derive(base::ByteView secret, std::string_view name) {
  const std::uint8_t one = 0x01;
  return hmac(secret, base::concat({base::bytesOf(labels::derivePrefix), base::bytesOf(name), {&one, 1}}));
}

base::Bytes NetCrypto::randomBytes(std::size_t count) {
  return crypto::randomBytes(count);
}

std::string NetCrypto::idOf(base::ByteView publicKey) {
  base::Bytes digest = sha256(publicKey);
  return hex(base::ByteView(digest).first(16));
}

std::optional<base::Bytes> NetCrypto::agree(const NetKeys& own, base::ByteView peerKey) {
  if (peerKey.size() != crypto::p256::publicKeySize || (peerKey[0] != 2 && peerKey[0] != 3))
    return std::nullopt;
  return crypto::p256::sharedX(own.scalar(), peerKey);
}

std::optional<base::Bytes> NetCrypto::conversationKey(const NetKeys& own, base::ByteView peerKey) {
  std::optional<base::Bytes> x = agree(own, peerKey);
  if (!x) return std::nullopt;
  const base::Bytes& mine = own.publicKey();
  // Canonical order: the key with the smaller byte at the first difference comes first; equal keys keep the
  // own key first.
  const bool peerFirst =
      std::lexicographical_compare(peerKey.begin(), peerKey.end(), mine.begin(), mine.end()) &&
      !std::equal(peerKey.begin(), peerKey.end(), mine.begin(), mine.end());
  base::Bytes salt = peerFirst ? base::concat({peerKey, mine}) : base::concat({mine, peerKey});
  base::Bytes prk = hmac(salt, *x);
  base::wipe(*x);
  const std::uint8_t one = 0x01;
  base::Bytes out = hmac(prk, base::concat({base::bytesOf(labels::conversationKey), {&one, 1}}));
  base::wipe(prk);
  return out;
}

base::Bytes NetCrypto::seal(base::ByteView key, base::ByteView plain) {
  crypto::FastGcm gcm(key);
  // Nonce and sealed body share one buffer, sealed in place of the body.
  const base::Bytes nonce = randomBytes(crypto::FastGcm::nonceSize);
  base::Bytes out(crypto::FastGcm::nonceSize + plain.size() + crypto::FastGcm::tagSize);
  std::copy(nonce.begin(), nonce.end(), out.begin());
  gcm.sealInto(nonce, base::bytesOf(labels::plainSeal), plain,
               std::span(out).subspan(crypto::FastGcm::nonceSize));
  return out;
}

std::optional<base::Bytes> NetCrypto::open(base::ByteView key, base::ByteView sealed) {
  if (sealed.size() <= crypto::FastGcm::nonceSize + crypto::FastGcm::tagSize - 1) return std::nullopt;
  try {
    crypto::FastGcm gcm(key);
    return gcm.open(sealed.first(crypto::FastGcm::nonceSize), base::bytesOf(labels::plainSeal),
                    sealed.subspan(crypto::FastGcm::nonceSize));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Bytes NetCrypto::sign(const NetKeys& keys, base::ByteView message) {
  return crypto::p256::sign(keys.scalar(), message);
}

bool NetCrypto::verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  return crypto::p256::verify(publicKey, message, signature);
}

bool NetCrypto::verifyOnce(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  thread_local VerdictMemory memory(verifyMemory);
  const std::string key = tripleKey(publicKey, message, signature);
  if (std::optional<bool> known = memory.find(key)) return *known;
  const bool verdict = verify(publicKey, message, signature);
  memory.remember(key, verdict);
  return verdict;
}

const base::Bytes& NetCrypto::curveOrder() {
  return crypto::p256::order();
}

}  // namespace net
