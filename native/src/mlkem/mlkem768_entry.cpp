// The ML-KEM-768 entry points: fixed-size copies on the stack, the key checks, and a wipe of every local
// copy on every path. Nothing here allocates on the heap, and nothing unwinds into the caller.

#include <string.h>

#include <cstdint>

#include "crypto/ml_kem768_core.h"
#include "native/src/ffi/zelko_p2p.h"

namespace mk = crypto::mlkem768;

namespace {

constexpr std::int32_t kDone = 0;
constexpr std::int32_t kBadKey = -1;
constexpr std::int32_t kNullPointer = -2;
constexpr std::int32_t kInternalFailure = -6;

// Work buffers of key generation: the seed copy, ek and dk (64 + 1184 + 2400 = 3648 bytes).
struct KeyPairWork {
  std::uint8_t seed[mk::kSeedBytes];
  std::uint8_t ek[mk::kEkBytes];
  std::uint8_t dk[mk::kDkBytes];
};

struct EncapsWork {
  std::uint8_t ek[mk::kEkBytes];
  std::uint8_t m[mk::kMessageBytes];
  std::uint8_t ct[mk::kCiphertextBytes];
  std::uint8_t ss[mk::kSecretBytes];
};

struct DecapsWork {
  std::uint8_t dk[mk::kDkBytes];
  std::uint8_t ct[mk::kCiphertextBytes];
  std::uint8_t ss[mk::kSecretBytes];
};

}  // namespace

extern "C" int32_t zelko_mlkem768_keypair(const uint8_t* seed, uint8_t* ek, uint8_t* dk) {
  if (seed == nullptr || ek == nullptr || dk == nullptr) return kNullPointer;
  KeyPairWork w;
  std::int32_t answer = kDone;
  try {
    memcpy(w.seed, seed, sizeof w.seed);
    mk::keyPair(mk::Seed(w.seed), mk::EkOut(w.ek), mk::DkOut(w.dk));
    mk::wipe(w.seed, sizeof w.seed);
    memcpy(ek, w.ek, sizeof w.ek);
    memcpy(dk, w.dk, sizeof w.dk);
  } catch (...) {
    answer = kInternalFailure;
  }
  mk::wipe(&w, sizeof w);
  return answer;
}

extern "C" int32_t zelko_mlkem768_encaps(const uint8_t* ek, const uint8_t* m, uint8_t* ct, uint8_t* ss) {
  if (ek == nullptr || m == nullptr || ct == nullptr || ss == nullptr) return kNullPointer;
  EncapsWork w;
  std::int32_t answer = kDone;
  try {
    memcpy(w.ek, ek, sizeof w.ek);
    memcpy(w.m, m, sizeof w.m);
    memset(w.ct, 0, sizeof w.ct);
    memset(w.ss, 0, sizeof w.ss);
    if (mk::firstBadEkGroup(mk::EkIn(w.ek)) >= 0) {
      answer = kBadKey;
    } else {
      mk::encapsulate(mk::EkIn(w.ek), mk::MessageIn(w.m), mk::CiphertextOut(w.ct), mk::SecretOut(w.ss));
    }
    mk::wipe(w.m, sizeof w.m);
    memcpy(ct, w.ct, sizeof w.ct);
    memcpy(ss, w.ss, sizeof w.ss);
  } catch (...) {
    answer = kInternalFailure;
  }
  mk::wipe(&w, sizeof w);
  return answer;
}

extern "C" int32_t zelko_mlkem768_decaps(const uint8_t* dk, const uint8_t* ct, uint8_t* ss) {
  if (dk == nullptr || ct == nullptr || ss == nullptr) return kNullPointer;
  DecapsWork w;
  std::int32_t answer = kDone;
  try {
    memcpy(w.dk, dk, sizeof w.dk);
    memcpy(w.ct, ct, sizeof w.ct);
    memset(w.ss, 0, sizeof w.ss);
    if (!mk::dkHashMatches(mk::DkIn(w.dk))) {
      answer = kBadKey;
    } else {
      mk::decapsulate(mk::DkIn(w.dk), mk::CiphertextIn(w.ct), mk::SecretOut(w.ss));
    }
    mk::wipe(w.dk, sizeof w.dk);
    memcpy(ss, w.ss, sizeof w.ss);
  } catch (...) {
    memset(ss, 0, mk::kSecretBytes);
    answer = kInternalFailure;
  }
  mk::wipe(&w, sizeof w);
  return answer;
}
