#include "app/net/sealing/keccak.h"

#include <string.h>

#include <bit>

#include "base/failure.h"

namespace sealing {
namespace {

constexpr std::array<std::uint64_t, 24> kRoundConstants = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808AULL, 0x8000000080008000ULL,
    0x000000000000808BULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008AULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000AULL,
    0x000000008000808BULL, 0x800000000000008BULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800AULL, 0x800000008000000AULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL};

// Rotation of lane x + 5y, from the rho step.
constexpr std::array<unsigned, 25> kRotations = {0,  1,  62, 28, 27, 36, 44, 6,  55, 20, 3,  10, 43,
                                                 25, 39, 41, 45, 15, 21, 8,  18, 2,  61, 56, 14};

inline std::uint64_t rotl(std::uint64_t v, unsigned n) {
  return n == 0 ? v : (v << n) | (v >> (64 - n));
}

// Lanes are little-endian whatever the host's order.
std::uint64_t loadLane(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    memcpy(&v, p, 8);
    return v;
  }
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

void storeLane(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    memcpy(p, &v, 8);
    return;
  }
  for (int i = 0; i < 8; ++i)
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void permute(std::array<std::uint8_t, 200>& bytes) {
  std::uint64_t a[25];
  for (int i = 0; i < 25; ++i)
    a[i] = loadLane(bytes.data() + 8 * i);
  for (std::uint64_t rc : kRoundConstants) {
    std::uint64_t c[5];
    for (int x = 0; x < 5; ++x)
      c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
    for (int x = 0; x < 5; ++x) {
      const std::uint64_t d = c[(x + 4) % 5] ^ rotl(c[(x + 1) % 5], 1);
      for (int y = 0; y < 25; y += 5)
        a[x + y] ^= d;
    }
    // rho and pi together: lane (x, y) moves to (y, 2x + 3y).
    std::uint64_t b[25];
    for (int x = 0; x < 5; ++x) {
      for (int y = 0; y < 5; ++y) {
        b[y + 5 * ((2 * x + 3 * y) % 5)] = rotl(a[x + 5 * y], kRotations[x + 5 * y]);
      }
    }
    for (int y = 0; y < 25; y += 5) {
      for (int x = 0; x < 5; ++x)
        a[x + y] = b[x + y] ^ (~b[(x + 1) % 5 + y] & b[(x + 2) % 5 + y]);
    }
    a[0] ^= rc;
  }
  for (int i = 0; i < 25; ++i)
    storeLane(bytes.data() + 8 * i, a[i]);
  explicit_bzero(a, sizeof a);
}

}  // namespace

Keccak::Keccak(std::size_t rate, std::uint8_t domain) : rate_(rate), domain_(domain) {}

Keccak::~Keccak() {
  explicit_bzero(state_.data(), state_.size());
}

void Keccak::refuseIfRead() const {
  if (read_) throw zelko::Failure("a Keccak sponge takes nothing in once read");
}

void Keccak::absorb(std::span<const std::uint8_t> bytes) {
  refuseIfRead();
  for (std::uint8_t b : bytes) {
    state_[position_++] ^= b;
    if (position_ == rate_) {
      permute(state_);
      position_ = 0;
    }
  }
}

void Keccak::absorbByte(std::uint8_t byte) {
  absorb(std::span<const std::uint8_t>(&byte, 1));
}

// pad10*1 with the domain bits: XORing into the state leaves the zero fill of the block implicit.
void Keccak::pad() {
  state_[position_] ^= domain_;
  state_[rate_ - 1] ^= 0x80;
  permute(state_);
  position_ = 0;
  read_ = true;
}

void Keccak::squeeze(std::span<std::uint8_t> out) {
  if (!read_) pad();
  for (std::uint8_t& b : out) {
    if (position_ == rate_) {
      permute(state_);
      position_ = 0;
    }
    b = state_[position_++];
  }
}

base::Bytes Keccak::read(std::size_t n) {
  base::Bytes out(n);
  squeeze(out);
  return out;
}

std::array<std::uint8_t, 32> Keccak::sha3_256Of(std::span<const std::uint8_t> bytes) {
  Keccak k = sha3_256();
  k.absorb(bytes);
  std::array<std::uint8_t, 32> out;
  k.squeeze(out);
  return out;
}

std::array<std::uint8_t, 64> Keccak::sha3_512Of(std::span<const std::uint8_t> bytes) {
  Keccak k = sha3_512();
  k.absorb(bytes);
  std::array<std::uint8_t, 64> out;
  k.squeeze(out);
  return out;
}

}  // namespace sealing
