#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/bytes.h"

namespace crypto {

// An incremental sponge over Keccak-f[1600]. Input goes in with absorb; the first squeeze or read pads the
// input and from then on successive reads continue one output stream. The state is wiped when the sponge
// goes away, since it often holds secrets.
class Keccak {
 public:
  static constexpr std::size_t kSha3_256Rate = 136;
  static constexpr std::size_t kSha3_512Rate = 72;
  static constexpr std::size_t kShake128Rate = 168;
  static constexpr std::size_t kShake256Rate = 136;
  static constexpr std::uint8_t kSha3Domain = 0x06;
  static constexpr std::uint8_t kShakeDomain = 0x1F;

  Keccak(std::size_t rate, std::uint8_t domain);
  ~Keccak();
  Keccak(const Keccak&) = delete;
  Keccak& operator=(const Keccak&) = delete;

  static Keccak sha3_256() { return Keccak(kSha3_256Rate, kSha3Domain); }
  static Keccak sha3_512() { return Keccak(kSha3_512Rate, kSha3Domain); }
  static Keccak shake128() { return Keccak(kShake128Rate, kShakeDomain); }
  static Keccak shake256() { return Keccak(kShake256Rate, kShakeDomain); }

  void absorb(std::span<const std::uint8_t> bytes);
  void absorbByte(std::uint8_t byte);
  void squeeze(std::span<std::uint8_t> out);
  base::Bytes read(std::size_t n);

  static std::array<std::uint8_t, 32> sha3_256Of(std::span<const std::uint8_t> bytes);
  static std::array<std::uint8_t, 64> sha3_512Of(std::span<const std::uint8_t> bytes);

 private:
  void refuseIfRead() const;
  void pad();

  std::array<std::uint64_t, 25> state_{};  // lanes; byte i of the state is byte i % 8 of lane i / 8
  std::size_t rate_;
  std::uint8_t domain_;
  std::size_t position_ = 0;
  bool read_ = false;
};

}  // namespace crypto
