#include "app/net/sealing/account_crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "app/net/sealing/bip39_words.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/seal_labels.h"
#include "base/text.h"
#include "crypto/keccak.h"
#include "crypto/p256.h"
#include "crypto/pbkdf2.h"

namespace net {
namespace {

constexpr std::size_t kKeySize = 32;

const secp256k1_context* k1() {
  static secp256k1_context* const context = [] {
    secp256k1_context* made = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    if (!made) throw std::runtime_error("secp256k1 is not available");
    // Blinds the signing arithmetic against side channels.
    base::Bytes blind = NetCrypto::randomBytes(32);
    if (!secp256k1_context_randomize(made, blind.data()))
      throw std::runtime_error("secp256k1 is not available");
    base::wipe(blind);
    return made;
  }();
  return context;
}

const std::unordered_map<std::string_view, int>& wordIndex() {
  static const std::unordered_map<std::string_view, int> index = [] {
    std::unordered_map<std::string_view, int> made;
    for (int i = 0; i < static_cast<int>(bip39::english.size()); ++i)
      made.emplace(bip39::english[i], i);
    return made;
  }();
  return index;
}

bool bitAt(base::ByteView bytes, std::size_t bit) {
  return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

base::Bytes hmacSha512(base::ByteView key, base::ByteView data) {
  base::Bytes out(64);
  if (HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(),
           nullptr) == nullptr)
    throw std::runtime_error("HMAC-SHA-512 failed");
  return out;
}

void putU32(base::Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

AccountCrypto::Words AccountCrypto::newWords() {
  base::Bytes entropy = NetCrypto::randomBytes(16);
  Words words = wordsOf(entropy);
  base::wipe(entropy);
  return words;
}

AccountCrypto::Words AccountCrypto::wordsOf(base::ByteView entropy) {
  if (entropy.size() < 16 || entropy.size() > 32 || entropy.size() % 4 != 0)
    throw std::invalid_argument("entropy");
  base::Bytes digest = NetCrypto::sha256(entropy);
  base::Bytes bits = base::concat({entropy, digest});
  const std::size_t total = entropy.size() * 8 + entropy.size() * 8 / 32;
  Words words;
  for (std::size_t start = 0; start < total; start += 11) {
    int index = 0;
    for (std::size_t b = start; b < start + 11; ++b)
      index = index << 1 | bitAt(bits, b);
    words.emplace_back(bip39::english[index]);
  }
  base::wipe(bits);
  base::wipe(digest);
  return words;
}

std::optional<base::Bytes> AccountCrypto::entropyOf(const Words& words) {
  if (words.size() < 12 || words.size() > 24 || words.size() % 3 != 0) return std::nullopt;
  const std::size_t total = words.size() * 11;
  const std::size_t checksumBits = total / 33;
  base::Bytes bits((total + 7) / 8, 0);
  std::size_t at = 0;
  for (const std::string& word : words) {
    auto it = wordIndex().find(word);
    if (it == wordIndex().end()) return std::nullopt;
    for (int b = 10; b >= 0; --b, ++at)
      if ((it->second >> b) & 1) bits[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8));
  }
  const std::size_t entropyBits = total - checksumBits;
  base::Bytes entropy(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(entropyBits / 8));
  base::Bytes digest = NetCrypto::sha256(entropy);
  bool matches = true;
  for (std::size_t i = 0; i < checksumBits; ++i)
    matches &= bitAt(bits, entropyBits + i) == bitAt(digest, i);
  base::wipe(bits);
  if (!matches) {
    base::wipe(entropy);
    return std::nullopt;
  }
  return entropy;
}

bool AccountCrypto::validWords(const Words& words) {
  std::optional<base::Bytes> entropy = entropyOf(words);
  if (entropy) base::wipe(*entropy);
  return entropy.has_value();
}

bool AccountCrypto::isWord(std::string_view word) {
  return wordIndex().contains(word);
}

AccountCrypto::Words AccountCrypto::tidyWords(std::string_view text) {
  // White space includes the Unicode spaces a pasted phrase may carry (no-break, ideographic, ...).
  static constexpr std::string_view unicodeSpaces[] = {
      "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff"};
  const std::string lower = base::asciiLower(text);
  Words words;
  std::string current;
  auto cut = [&] {
    if (!current.empty()) words.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 0; i < lower.size();) {
    const char c = lower[i];
    if (c == ',' || c == ' ' || (c >= '\t' && c <= '\r')) {
      cut();
      ++i;
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::string_view rest = std::string_view(lower).substr(i);
      auto space = std::find_if(std::begin(unicodeSpaces), std::end(unicodeSpaces),
                                [&](std::string_view s) { return rest.starts_with(s); });
      if (space != std::end(unicodeSpaces)) {
        cut();
        i += space->size();
        continue;
      }
    }
    current += c;
    ++i;
  }
  cut();
  return words;
}

base::Bytes AccountCrypto::seedOf(const Words& words) {
  base::Bytes phrase;
  for (const std::string& word : words) {
    if (!phrase.empty()) phrase.push_back(' ');
    phrase.insert(phrase.end(), word.begin(), word.end());
  }
  base::Bytes seed =
      crypto::pbkdf2(crypto::Pbkdf2Digest::sha512, phrase, base::bytesOf("mnemonic"), 2048, 64);
  base::wipe(phrase);
  return seed;
}

base::Bytes AccountCrypto::hkdf(base::ByteView inputKey, std::string_view info) {
  return NetCrypto::hkdf(inputKey, base::bytesOf(info), base::bytesOf(labels::account));
}

NetKeys AccountCrypto::identityOf(base::ByteView seed) {
  for (int i = 0;; ++i) {
    base::Bytes d = hkdf(seed, std::string(labels::accountIdentity) + std::to_string(i));
    const bool usable = crypto::p256::validScalar(d);
    if (usable) {
      NetKeys keys = NetKeys::fromScalar(d);
      base::wipe(d);
      return keys;
    }
    base::wipe(d);
  }
}

base::Bytes AccountCrypto::derive(base::ByteView seed, const std::vector<std::uint32_t>& path) {
  base::Bytes node = hmacSha512(base::bytesOf("Bitcoin seed"), seed);
  base::Bytes key(node.begin(), node.begin() + kKeySize);
  base::Bytes chain(node.begin() + kKeySize, node.end());
  base::wipe(node);
  auto cleanUp = [&] {
    base::wipe(key);
    base::wipe(chain);
  };
  if (!secp256k1_ec_seckey_verify(k1(), key.data())) {
    cleanUp();
    throw std::runtime_error("unusable seed");
  }
  for (std::uint32_t index : path) {
    base::Bytes data;
    if (index >= hardened) {
      data.push_back(0x00);
      data.insert(data.end(), key.begin(), key.end());
    } else {
      data = publicOf(key, true);
    }
    putU32(data, index);
    node = hmacSha512(chain, data);
    base::wipe(data);
    // Adds I[0..31] to k modulo n; fails when I[0..31] >= n or the sum is zero.
    const bool added = secp256k1_ec_seckey_tweak_add(k1(), key.data(), node.data()) == 1;
    std::copy(node.begin() + kKeySize, node.end(), chain.begin());
    base::wipe(node);
    if (!added) {
      cleanUp();
      throw std::runtime_error("unusable index");
    }
  }
  base::wipe(chain);
  return key;
}

base::Bytes AccountCrypto::publicOf(base::ByteView privateKey, bool compressed) {
  secp256k1_pubkey pub;
  if (privateKey.size() != kKeySize || !secp256k1_ec_pubkey_create(k1(), &pub, privateKey.data()))
    throw std::invalid_argument("not a secp256k1 private key");
  base::Bytes out(compressed ? 33 : 65);
  std::size_t length = out.size();
  secp256k1_ec_pubkey_serialize(k1(), out.data(), &length, &pub,
                                compressed ? SECP256K1_EC_COMPRESSED : SECP256K1_EC_UNCOMPRESSED);
  return out;
}

base::Bytes AccountCrypto::keccak(base::ByteView bytes) {
  // Keccak-256: the SHA3-256 rate with the original padding byte 0x01.
  crypto::Keccak sponge(crypto::Keccak::kSha3_256Rate, 0x01);
  sponge.absorb(bytes);
  return sponge.read(32);
}

std::string AccountCrypto::addressOf(base::ByteView publicKey) {
  if (publicKey.size() != 65 || publicKey[0] != 0x04)
    throw std::invalid_argument("not an uncompressed public key");
  base::Bytes digest = keccak(publicKey.subspan(1));
  return checksummed(NetCrypto::hex(base::ByteView(digest).last(20)));
}

std::string AccountCrypto::checksummed(std::string_view address) {
  std::string plain = base::asciiLower(address);
  if (plain.rfind("0x", 0) == 0) plain.erase(0, 2);
  const std::string h = NetCrypto::hex(keccak(base::bytesOf(plain)));
  for (std::size_t i = 0; i < plain.size() && i < h.size(); ++i)
    if (h[i] >= '8' && plain[i] >= 'a' && plain[i] <= 'z') plain[i] = static_cast<char>(plain[i] - 'a' + 'A');
  return "0x" + plain;
}

base::Bytes AccountCrypto::personalHash(base::ByteView message) {
  const std::string head =
      "\x19"
      "Ethereum Signed Message:\n" +
      std::to_string(message.size());
  return keccak(base::concat({base::bytesOf(head), message}));
}

base::Bytes AccountCrypto::signHash(base::ByteView privateKey, base::ByteView hash) {
  if (privateKey.size() != kKeySize || hash.size() != 32)
    throw std::invalid_argument("a 32-byte key and hash");
  secp256k1_ecdsa_recoverable_signature signature;
  // The library's default nonce is RFC 6979 with HMAC-SHA-256, and it keeps s in the lower half.
  if (!secp256k1_ecdsa_sign_recoverable(k1(), &signature, hash.data(), privateKey.data(), nullptr, nullptr))
    throw std::invalid_argument("not a secp256k1 private key");
  base::Bytes out(65);
  int libraryId = 0;
  secp256k1_ecdsa_recoverable_signature_serialize_compact(k1(), out.data(), &libraryId, &signature);
  const base::Bytes own = publicOf(privateKey);
  for (int id = 0; id <= 1; ++id) {
    if (recover(hash, base::ByteView(out).first(32), base::ByteView(out).subspan(32, 32), id) == own) {
      out[64] = static_cast<std::uint8_t>(27 + id);
      return out;
    }
  }
  throw std::runtime_error("no recovery id");
}

base::Bytes AccountCrypto::sign(base::ByteView privateKey, base::ByteView message) {
  return signHash(privateKey, personalHash(message));
}

std::optional<base::Bytes> AccountCrypto::recover(base::ByteView hash, base::ByteView r, base::ByteView s,
                                                  int recoveryId) {
  if (hash.size() != 32 || (recoveryId != 0 && recoveryId != 1)) return std::nullopt;
  try {
    base::Bytes compact = base::concat({fixed(r), fixed(s)});
    secp256k1_ecdsa_recoverable_signature signature;
    secp256k1_pubkey pub;
    // Parsing refuses r or s of n or more, recovery refuses zero.
    if (!secp256k1_ecdsa_recoverable_signature_parse_compact(k1(), &signature, compact.data(), recoveryId) ||
        !secp256k1_ecdsa_recover(k1(), &pub, &signature, hash.data()))
      return std::nullopt;
    base::Bytes out(65);
    std::size_t length = out.size();
    secp256k1_ec_pubkey_serialize(k1(), out.data(), &length, &pub, SECP256K1_EC_UNCOMPRESSED);
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> AccountCrypto::signer(base::ByteView message, base::ByteView signature) {
  if (signature.size() != 65) return std::nullopt;
  const int v = signature[64];
  const int id = v >= 27 ? v - 27 : v;
  if (id != 0 && id != 1) return std::nullopt;
  std::optional<base::Bytes> pub =
      recover(personalHash(message), signature.first(32), signature.subspan(32, 32), id);
  if (!pub) return std::nullopt;
  return addressOf(*pub);
}

base::Bytes AccountCrypto::bindProof(const NetKeys& identity, std::string_view address) {
  return NetCrypto::sign(identity,
                         base::bytesOf(std::string(labels::accountBind) + base::asciiLower(address)));
}

base::Bytes AccountCrypto::fixed(base::ByteView number) {
  auto first = std::find_if(number.begin(), number.end(), [](std::uint8_t b) { return b != 0; });
  const auto significant = static_cast<std::size_t>(number.end() - first);
  if (significant > 32) throw std::invalid_argument("a number of more than 256 bits");
  base::Bytes out(32 - significant, 0);
  out.insert(out.end(), first, number.end());
  return out;
}

const base::Bytes& AccountCrypto::k1Order() {
  static const base::Bytes n =
      *base::fromHex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");
  return n;
}

}  // namespace net
