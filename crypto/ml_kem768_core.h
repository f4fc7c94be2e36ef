#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// ML-KEM-768 (FIPS 203) on caller buffers of fixed size, with no heap and no library beyond the C++ runtime,
// so that the app and the native library compile this same code and give the same bytes. Work on secrets
// is free of secret-dependent branches and table lookups, and every local copy of a secret is wiped.
namespace crypto::mlkem768 {

inline constexpr std::size_t kSeedBytes = 64;
inline constexpr std::size_t kEkBytes = 1184;
inline constexpr std::size_t kDkBytes = 2400;
inline constexpr std::size_t kMessageBytes = 32;
inline constexpr std::size_t kCiphertextBytes = 1088;
inline constexpr std::size_t kSecretBytes = 32;

using Seed = std::span<const std::uint8_t, kSeedBytes>;
using EkIn = std::span<const std::uint8_t, kEkBytes>;
using EkOut = std::span<std::uint8_t, kEkBytes>;
using DkIn = std::span<const std::uint8_t, kDkBytes>;
using DkOut = std::span<std::uint8_t, kDkBytes>;
using MessageIn = std::span<const std::uint8_t, kMessageBytes>;
using CiphertextIn = std::span<const std::uint8_t, kCiphertextBytes>;
using CiphertextOut = std::span<std::uint8_t, kCiphertextBytes>;
using SecretOut = std::span<std::uint8_t, kSecretBytes>;

// Offset of the first three-byte group of the packed t̂ that holds a coefficient not below q, or -1 when
// the key passes the encapsulation-key check.
long firstBadEkGroup(EkIn ek);

// The decapsulation-key check: the stored H(ek) is SHA3-256 of the embedded ek.
bool dkHashMatches(DkIn dk);

// KeyGen_internal(d, z) with the seed laid out as d then z.
void keyPair(Seed seed, EkOut ek, DkOut dk);

// Encaps_internal(ek, m); the key must have passed firstBadEkGroup.
void encapsulate(EkIn ek, MessageIn m, CiphertextOut ct, SecretOut ss);

// Decaps_internal(dk, c) with implicit rejection; the key must have passed dkHashMatches.
void decapsulate(DkIn dk, CiphertextIn ct, SecretOut ss);

// Zero bytes that held a secret, in a way the compiler keeps.
void wipe(void* data, std::size_t size);

}  // namespace crypto::mlkem768
