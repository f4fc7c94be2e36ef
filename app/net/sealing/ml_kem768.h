#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "base/bytes.h"

namespace net {

class MlKemNative;

struct MlKemKeyPair {
  base::Bytes ek;  // 1184 bytes
  base::Bytes dk;  // 2400 bytes, secret
};

struct MlKemEncapsulation {
  base::Bytes ciphertext;    // 1088 bytes
  base::Bytes sharedSecret;  // 32 bytes, secret
};

struct MlKemGenerated {
  MlKemKeyPair pair;
  base::Bytes seed;  // 64 bytes, d then z, secret
};

// ML-KEM-768 key pairs, encapsulation and decapsulation. Runs through the native library when it is bound
// and through the app's own implementation otherwise; both give the same bytes, so keys made by one build
// work in another. Size and key errors throw zelko::Failure with the sentence for the case.
class MlKem768 {
 public:
  // Fills its buffer with fresh random bytes.
  using Random = std::function<void(std::span<std::uint8_t>)>;

  // NetCrypto::randomBytes, the source of every random value of the sealing layer.
  static void systemRandom(std::span<std::uint8_t> out);

  // native: the binding to try first, or null to use the app's implementation only.
  explicit MlKem768(MlKemNative* native, Random random = systemRandom);
  // The process's native binding and systemRandom.
  MlKem768();

  MlKemGenerated generate() const;
  MlKemKeyPair keyPairFromSeed(base::ByteView seed) const;
  MlKemEncapsulation encapsulate(base::ByteView ek) const;
  base::Bytes decapsulate(base::ByteView dk, base::ByteView ciphertext) const;

 private:
  MlKemNative* native_;
  Random random_;
};

}  // namespace net
