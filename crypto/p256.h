#pragma once

#include <optional>

#include "base/bytes.h"

// P-256 for every deliverable: private keys are 32-byte big-endian scalars, public keys 33-byte compressed
// points, signatures 64 bytes r then s. Work on secrets runs through OpenSSL's constant-time paths.
namespace crypto::p256 {

inline constexpr std::size_t scalarSize = 32;
inline constexpr std::size_t publicKeySize = 33;
inline constexpr std::size_t signatureSize = 64;

// The group order n, 32 bytes big-endian.
const base::Bytes& order();
// Whether the bytes (exactly 32) are a private key: 0 < d < n.
bool validScalar(base::ByteView scalar);
// Whether the bytes are a compressed point of the curve (x below p, not the point at infinity).
bool isPublicKey(base::ByteView key);
// A fresh private key from the system's secure generator.
base::Bytes randomScalar();

// d·G, compressed; throws std::invalid_argument unless validScalar.
base::Bytes publicKeyOf(base::ByteView scalar);
// The x coordinate of d·Q, or nullopt when the scalar or the peer key is not one.
std::optional<base::Bytes> sharedX(base::ByteView scalar, base::ByteView peerKey);

// ECDSA over a 32-byte digest with the RFC 6979 nonce, in constant time; s as computed (not normalised).
// Throws std::invalid_argument for a scalar that is not a private key or a digest of another size.
base::Bytes signDigest(base::ByteView scalar, base::ByteView digest);
// ECDSA verification over a 32-byte digest; false on any size, point or range problem. High s is accepted.
bool verifyDigest(base::ByteView publicKey, base::ByteView digest, base::ByteView signature);

// The same over SHA-256 of the message.
base::Bytes sign(base::ByteView scalar, base::ByteView message);
bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature);

}  // namespace crypto::p256
