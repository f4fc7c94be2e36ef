#include "app/net/sealing/ml_kem768.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/net/sealing/ml_kem_native.h"
#include "app/net/sealing/net_crypto.h"
#include "base/failure.h"
#include "crypto/ml_kem768_core.h"
#include "crypto/wipe_on_exit.h"

namespace net {
namespace {

namespace mk = crypto::mlkem768;

constexpr std::int32_t kNativeDone = 0;
constexpr std::int32_t kNativeBadKey = -1;

void requireSize(const char* what, std::size_t expected, std::size_t actual) {
  if (expected != actual) {
    throw zelko::Failure(std::string("an ML-KEM-768 ") + what + " is " + std::to_string(expected) +
                         " bytes, not " + std::to_string(actual));
  }
}

[[noreturn]] void refuseEk(const std::string& detail) {
  throw zelko::Failure("not an ML-KEM-768 encapsulation key: " + detail);
}

[[noreturn]] void refuseDk() {
  throw zelko::Failure("not an ML-KEM-768 decapsulation key: its H(ek) is not its encapsulation key's");
}

// A fixed-size secret on the stack, wiped when it goes out of scope.
template <std::size_t N>
struct Secret {
  std::array<std::uint8_t, N> bytes{};
  ~Secret() { mk::wipe(bytes.data(), bytes.size()); }
};

}  // namespace

void MlKem768::systemRandom(std::span<std::uint8_t> out) {
  base::Bytes fresh = NetCrypto::randomBytes(out.size());
  std::copy(fresh.begin(), fresh.end(), out.begin());
  base::wipe(fresh);
}

MlKem768::MlKem768(MlKemNative* native, Random random) : native_(native), random_(std::move(random)) {}

MlKem768::MlKem768() : MlKem768(&MlKemNative::instance()) {}

MlKemGenerated MlKem768::generate() const {
  MlKemGenerated generated;
  // The seed and dk leave only with the result: a failure half way wipes them.
  crypto::WipeOnExit seedGone(generated.seed);
  crypto::WipeOnExit dkGone(generated.pair.dk);
  generated.seed.resize(mk::kSeedBytes);
  random_(generated.seed);
  generated.pair = keyPairFromSeed(generated.seed);
  seedGone.keep();
  dkGone.keep();
  return generated;
}

MlKemKeyPair MlKem768::keyPairFromSeed(base::ByteView seed) const {
  requireSize("seed", mk::kSeedBytes, seed.size());
  MlKemKeyPair pair{base::Bytes(mk::kEkBytes), base::Bytes(mk::kDkBytes)};
  crypto::WipeOnExit dkGone(pair.dk);
  if (!(native_ != nullptr && native_->available() &&
        native_->keypair(seed, pair.ek, pair.dk) == kNativeDone))
    mk::keyPair(mk::Seed(seed.first<mk::kSeedBytes>()), mk::EkOut(pair.ek), mk::DkOut(pair.dk));
  dkGone.keep();
  return pair;
}

MlKemEncapsulation MlKem768::encapsulate(base::ByteView ek) const {
  requireSize("encapsulation key", mk::kEkBytes, ek.size());
  MlKemEncapsulation result{base::Bytes(mk::kCiphertextBytes), base::Bytes(mk::kSecretBytes)};
  crypto::WipeOnExit secretGone(result.sharedSecret);
  Secret<mk::kMessageBytes> m;
  if (native_ != nullptr && native_->available()) {
    random_(m.bytes);
    const std::int32_t answer = native_->encaps(ek, m.bytes, result.ciphertext, result.sharedSecret);
    if (answer == kNativeDone) {
      secretGone.keep();
      return result;
    }
    if (answer == kNativeBadKey) refuseEk("a coefficient is not below q");
  }
  const long bad = mk::firstBadEkGroup(mk::EkIn(ek.first<mk::kEkBytes>()));
  if (bad >= 0) refuseEk("a coefficient near byte " + std::to_string(bad) + " is not below q");
  random_(m.bytes);
  mk::encapsulate(mk::EkIn(ek.first<mk::kEkBytes>()), mk::MessageIn(m.bytes),
                  mk::CiphertextOut(result.ciphertext), mk::SecretOut(result.sharedSecret));
  secretGone.keep();
  return result;
}

base::Bytes MlKem768::decapsulate(base::ByteView dk, base::ByteView ciphertext) const {
  requireSize("ciphertext", mk::kCiphertextBytes, ciphertext.size());
  requireSize("decapsulation key", mk::kDkBytes, dk.size());
  base::Bytes secret(mk::kSecretBytes);
  crypto::WipeOnExit secretGone(secret);
  if (native_ != nullptr && native_->available()) {
    const std::int32_t answer = native_->decaps(dk, ciphertext, secret);
    if (answer == kNativeDone) {
      secretGone.keep();
      return secret;
    }
    if (answer == kNativeBadKey) refuseDk();
  }
  if (!mk::dkHashMatches(mk::DkIn(dk.first<mk::kDkBytes>()))) refuseDk();
  mk::decapsulate(mk::DkIn(dk.first<mk::kDkBytes>()),
                  mk::CiphertextIn(ciphertext.first<mk::kCiphertextBytes>()), mk::SecretOut(secret));
  secretGone.keep();
  return secret;
}

}  // namespace net
