#pragma once

#include <optional>

#include "base/bytes.h"

// P-256 arithmetic for NetCrypto and NetKeys: keys are 32-byte big-endian scalars and 33-byte compressed
// points, signatures 64 bytes r then s. Scalars are handled with OpenSSL's constant-time paths.
namespace net::p256 {

inline constexpr std::size_t scalarSize = 32;
inline constexpr std::size_t publicKeySize = 33;
inline constexpr std::size_t signatureSize = 64;

// The group order n, 32 bytes big-endian.
const base::Bytes& order();
// Whether the bytes (exactly 32) are a private key: 0 < d < n.
bool validScalar(base::ByteView scalar);
// d·G, compressed.
base::Bytes publicKeyOf(base::ByteView scalar);
// The x coordinate of d·Q, or nullopt when the peer key is not a compressed point of the curve.
std::optional<base::Bytes> sharedX(base::ByteView scalar, base::ByteView peerKey);
// ECDSA over a 32-byte digest with the RFC 6979 nonce; s as computed (not normalised).
base::Bytes sign(base::ByteView scalar, base::ByteView digest);
// ECDSA verification over a 32-byte digest; false on any size, point or range problem. High s is accepted.
bool verify(base::ByteView publicKey, base::ByteView digest, base::ByteView signature);

}  // namespace net::p256
