#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/net/sealing/net_keys.h"
#include "base/bytes.h"

namespace net {

// The cryptographic operations every subsystem uses to name keys, seal with a shared key, agree on keys and
// sign. The curve is P-256, the digest SHA-256. Checks report failure by nullopt or false; misuse (wrong key
// sizes) throws std::invalid_argument.
class NetCrypto {
 public:
  // Lower-case hex, two digits a byte.
  static std::string hex(base::ByteView bytes);
  // Each pair of characters read as one byte; a trailing single character is ignored (callers reading
  // outside text check the length first). Throws std::invalid_argument on a pair that is not hexadecimal.
  static base::Bytes unhex(std::string_view text);

  static base::Bytes sha256(base::ByteView bytes);
  // HMAC-SHA-256 of data under key.
  static base::Bytes hmac(base::ByteView key, base::ByteView data);
  // One-block HKDF-SHA-256: PRK = hmac(salt, input), result = hmac(PRK, info ‖ 0x01).
  static base::Bytes hkdf(base::ByteView inputKey, base::ByteView info, base::ByteView salt);
  // A 32-byte key for a named purpose: hmac(secret, derive prefix ‖ name ‖ 0x01).
  static base::Bytes derive(base::ByteView secret, std::string_view name);
  // Bytes from the operating system's secure generator.
  static base::Bytes randomBytes(std::size_t count);

  // The first 16 bytes of SHA-256 of the public key, as 32 hex characters.
  static std::string idOf(base::ByteView publicKey);

  // The ECDH x coordinate with a 33-byte compressed peer key, or nullopt when it is not a point of the curve.
  static std::optional<base::Bytes> agree(const NetKeys& own, base::ByteView peerKey);
  // The key two accounts share: the agreement extracted with both public keys (smaller first) as salt.
  static std::optional<base::Bytes> conversationKey(const NetKeys& own, base::ByteView peerKey);

  // Plain seal: 12 random nonce bytes, AES-GCM ciphertext, 16-byte tag, under the plain-seal label.
  static base::Bytes seal(base::ByteView key, base::ByteView plain);
  static std::optional<base::Bytes> open(base::ByteView key, base::ByteView sealed);

  // Deterministic ECDSA P-256/SHA-256 (RFC 6979): r ‖ s, 64 bytes. s is left as computed.
  static base::Bytes sign(const NetKeys& keys, base::ByteView message);
  // True when the 64-byte r ‖ s signature verifies for the 33-byte compressed key; both low and high s pass.
  // Anything keyed on signature bytes must allow for the twin (n − s) signature of the same message.
  static bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature);
  // verify with a memory of the last 2048 verdicts, per thread (the main loop keeps its own).
  static bool verifyOnce(base::ByteView publicKey, base::ByteView message, base::ByteView signature);

  // The P-256 group order n, 32 bytes big-endian.
  static const base::Bytes& curveOrder();

  static constexpr std::size_t verifyMemory = 2048;
};

}  // namespace net
