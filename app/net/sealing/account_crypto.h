#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/sealing/net_keys.h"
#include "base/bytes.h"
#include "base/task.h"

namespace net {

class PasswordKey;

// An account's keys from its recovery words: BIP-39 words and seed, the P-256 network identity, BIP-32
// secp256k1 keys, EIP-55 addresses and EIP-191 signatures with public-key recovery.
// Misuse throws std::invalid_argument ("entropy"); keys that cannot be made throw std::runtime_error
// ("unusable seed", "unusable index", "no recovery id"). Word checks and recovery answer nullopt instead.
class AccountCrypto {
 public:
  using Words = std::vector<std::string>;
  static constexpr std::uint32_t hardened = 0x80000000;

  static Words newWords();
  static Words wordsOf(base::ByteView entropy);
  static std::optional<base::Bytes> entropyOf(const Words& words);
  static bool validWords(const Words& words);
  static bool isWord(std::string_view word);
  // Trimmed, lower-cased, split at runs of white space and commas, empty pieces dropped.
  static Words tidyWords(std::string_view text);
  // The BIP-39 seed with an empty passphrase, 64 bytes.
  static base::Bytes seedOf(const Words& words);

  // HKDF-SHA-256 with the account label as salt and the UTF-8 info, 32 bytes.
  static base::Bytes hkdf(base::ByteView inputKey, std::string_view info);
  // The account's P-256 network identity.
  static NetKeys identityOf(base::ByteView seed);

  // BIP-32 private derivation on secp256k1; indices from `hardened` up are hardened.
  static base::Bytes derive(base::ByteView seed, const std::vector<std::uint32_t>& path);
  // 65 bytes (0x04, x, y), or 33 when compressed.
  static base::Bytes publicOf(base::ByteView privateKey, bool compressed = false);
  // Keccak-256 with Keccak's own padding, as wallets use it.
  static base::Bytes keccak(base::ByteView bytes);
  // "0x" and the EIP-55 form of the last 20 bytes of keccak of the 64 key bytes after 0x04.
  static std::string addressOf(base::ByteView publicKey);
  static std::string checksummed(std::string_view address);

  // EIP-191 personal-message hash.
  static base::Bytes personalHash(base::ByteView message);
  // r ‖ s ‖ (27 + recovery id), deterministic nonce, s in the lower half.
  static base::Bytes signHash(base::ByteView privateKey, base::ByteView hash);
  static base::Bytes sign(base::ByteView privateKey, base::ByteView message);
  // The uncompressed key that made the signature, or nullopt (r, s outside 1..n-1, id not 0 or 1, no point).
  static std::optional<base::Bytes> recover(base::ByteView hash, base::ByteView r, base::ByteView s,
                                            int recoveryId);
  // The address that signed the message, or nullopt.
  static std::optional<std::string> signer(base::ByteView message, base::ByteView signature);

  // The P-256 signature that binds the network identity to the account address.
  static base::Bytes bindProof(const NetKeys& identity, std::string_view address);

  // Sealed account backups, as JSON texts. The backup travels packed (the account service packs and unpacks
  // it); opening answers nullopt for a wrong seed, password or address and for any damaged or foreign text.
  static std::string sealWithSeed(base::ByteView packedBackup, base::ByteView seed, std::string_view address);
  static std::string sealWithPasswordKey(base::ByteView packedBackup, const PasswordKey& key,
                                         std::string_view address);
  static std::optional<base::Bytes> openWithSeed(std::string_view text, base::ByteView seed,
                                                 std::string_view address);
  static std::optional<base::Bytes> openWithPasswordKey(std::string_view text, const PasswordKey& key,
                                                        std::string_view address);
  // Derives the key from the parameters stored in the backup itself, off the main loop.
  static base::Task<std::optional<base::Bytes>> openWithPassword(std::string text, std::string password,
                                                                 std::string address);

  // Argon2id (version 0x13, 32 bytes, no secret or associated data) over the password's UTF-8 bytes; memory
  // in KiB. Throws std::invalid_argument for parameters Argon2 refuses.
  static base::Bytes passwordKey(std::string_view password, base::ByteView salt, std::uint32_t lanes,
                                 std::uint32_t memory, std::uint32_t passes);
  // The same on a worker thread that gets copies of the inputs (wiped there) and hands back only the key.
  static base::Task<base::Bytes> passwordKeyAway(std::string password, base::Bytes salt, std::uint32_t memory,
                                                 std::uint32_t passes, std::uint32_t lanes = 1);

  // A non-negative big-endian number as exactly 32 bytes; throws std::invalid_argument when it is 2^256 or
  // more.
  static base::Bytes fixed(base::ByteView number);
  // The secp256k1 group order n, 32 bytes big-endian.
  static const base::Bytes& k1Order();
};

}  // namespace net
