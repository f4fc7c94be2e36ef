#include "app/net/sealing/net_crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <stdexcept>

#include "app/net/sealing/fast_gcm.h"
#include "app/net/sealing/p256.h"
#include "app/net/sealing/seal_labels.h"
#include "app/net/sealing/verdict_memory.h"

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
  base::Bytes out(SHA256_DIGEST_LENGTH);
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), nullptr, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return out;
}

base::Bytes NetCrypto::hmac(base::ByteView key, base::ByteView data) {
  base::Bytes out(SHA256_DIGEST_LENGTH);
  unsigned int length = 0;
  static const std::uint8_t empty = 0;
  if (HMAC(EVP_sha256(), key.empty() ? &empty : key.data(), static_cast<int>(key.size()), data.data(),
           data.size(), out.data(), &length) == nullptr)
    throw std::runtime_error("HMAC-SHA-256 failed");
  return out;
}

base::Bytes NetCrypto::hkdf(base::ByteView inputKey, base::ByteView info, base::ByteView salt) {
  base::Bytes prk = hmac(salt, inputKey);
  const std::uint8_t one = 0x01;
  base::Bytes out = hmac(prk, base::concat({info, {&one, 1}}));
  base::wipe(prk);
  return out;
}

base::Bytes NetCrypto::derive(base::ByteView secret, std::string_view name) {
  const std::uint8_t one = 0x01;
  return hmac(secret, base::concat({base::bytesOf(labels::derivePrefix), base::bytesOf(name), {&one, 1}}));
}

base::Bytes NetCrypto::randomBytes(std::size_t count) {
  base::Bytes out(count);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t step = std::min<std::size_t>(count - done, 1 << 20);
    if (RAND_bytes(out.data() + done, static_cast<int>(step)) != 1)
      throw std::runtime_error("the secure random source failed");
    done += step;
  }
  return out;
}

std::string NetCrypto::idOf(base::ByteView publicKey) {
  base::Bytes digest = sha256(publicKey);
  return hex(base::ByteView(digest).first(16));
}

std::optional<base::Bytes> NetCrypto::agree(const NetKeys& own, base::ByteView peerKey) {
  if (peerKey.size() != p256::publicKeySize || (peerKey[0] != 2 && peerKey[0] != 3)) return std::nullopt;
  return p256::sharedX(own.scalar(), peerKey);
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
  FastGcm gcm(key);
  base::Bytes nonce = randomBytes(FastGcm::nonceSize);
  base::Bytes sealed = gcm.seal(nonce, base::bytesOf(labels::plainSeal), plain);
  nonce.insert(nonce.end(), sealed.begin(), sealed.end());
  return nonce;
}

std::optional<base::Bytes> NetCrypto::open(base::ByteView key, base::ByteView sealed) {
  if (sealed.size() <= FastGcm::nonceSize + FastGcm::tagSize - 1) return std::nullopt;
  try {
    FastGcm gcm(key);
    return gcm.open(sealed.first(FastGcm::nonceSize), base::bytesOf(labels::plainSeal),
                    sealed.subspan(FastGcm::nonceSize));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Bytes NetCrypto::sign(const NetKeys& keys, base::ByteView message) {
  return p256::sign(keys.scalar(), sha256(message));
}

bool NetCrypto::verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  if (signature.size() != p256::signatureSize || publicKey.size() != p256::publicKeySize) return false;
  try {
    return p256::verify(publicKey, sha256(message), signature);
  } catch (const std::exception&) {
    return false;
  }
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
  return p256::order();
}

}  // namespace net
