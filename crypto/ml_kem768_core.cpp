#include "crypto/ml_kem768_core.h"

#include <string.h>

#include <array>

#include "crypto/keccak.h"

namespace crypto::mlkem768 {
namespace {

constexpr int kK = 3;
constexpr int kDu = 10;
constexpr int kDv = 4;
constexpr std::uint32_t kQ = 3329;
constexpr std::size_t kPolyBytes = 384;
constexpr std::size_t kVecBytes = kK * kPolyBytes;  // 1152
constexpr std::size_t kPrfBytes = 128;              // 64·η with η1 = η2 = 2
constexpr std::size_t kCtUBytes = 32 * kDu * kK;    // 960

using Poly = std::array<std::uint16_t, 256>;
using Vec = std::array<Poly, kK>;
using Matrix = std::array<Vec, kK>;

// Keeps the compiler from turning mask arithmetic on secrets back into a branch.
inline std::uint32_t opaque(std::uint32_t v) {
  __asm__("" : "+r"(v));
  return v;
}

// r < 2q to r mod q, without a branch.
inline std::uint16_t reduceOnce(std::uint32_t r) {
  r -= kQ;
  r += kQ & (0u - (r >> 31));
  return static_cast<std::uint16_t>(r);
}

// x mod q by Barrett's method; exact for every x below 2^32, with no division instruction.
inline std::uint16_t reduce(std::uint32_t x) {
  const auto t = static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * 1290167u) >> 32);
  return reduceOnce(x - t * kQ);
}

// floor(x / q) for x below 2^32, in constant time.
inline std::uint32_t divideByQ(std::uint32_t x) {
  auto t = static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * 1290167u) >> 32);
  const std::uint32_t r = x - t * kQ;
  return t + (((r - kQ) >> 31) ^ 1u);
}

constexpr std::uint32_t powMod(std::uint32_t base, std::uint32_t exp) {
  std::uint32_t result = 1;
  for (std::uint32_t i = 0; i < exp; ++i)
    result = result * base % kQ;
  return result;
}

constexpr std::uint32_t bitReverse7(std::uint32_t i) {
  std::uint32_t r = 0;
  for (int b = 0; b < 7; ++b)
    r |= ((i >> b) & 1u) << (6 - b);
  return r;
}

struct NttTables {
  std::array<std::uint16_t, 128> zetas{};   // ζ^bitrev7(i)
  std::array<std::uint16_t, 128> gammas{};  // ζ^(2·bitrev7(i)+1)
};

constexpr NttTables makeTables() {
  NttTables t;
  for (std::uint32_t i = 0; i < 128; ++i) {
    t.zetas[i] = static_cast<std::uint16_t>(powMod(17, bitReverse7(i)));
    t.gammas[i] = static_cast<std::uint16_t>(powMod(17, 2 * bitReverse7(i) + 1));
  }
  return t;
}

constexpr NttTables kTables = makeTables();

void ntt(Poly& f) {
  int k = 1;
  for (int len = 128; len >= 2; len /= 2) {
    for (int start = 0; start < 256; start += 2 * len) {
      const std::uint32_t zeta = kTables.zetas[k++];
      for (int j = start; j < start + len; ++j) {
        const std::uint16_t t = reduce(zeta * f[j + len]);
        f[j + len] = reduceOnce(f[j] + kQ - t);
        f[j] = reduceOnce(f[j] + t);
      }
    }
  }
}

void inverseNtt(Poly& f) {
  int k = 127;
  for (int len = 2; len <= 128; len *= 2) {
    for (int start = 0; start < 256; start += 2 * len) {
      const std::uint32_t zeta = kTables.zetas[k--];
      for (int j = start; j < start + len; ++j) {
        const std::uint16_t t = f[j];
        f[j] = reduceOnce(t + f[j + len]);
        f[j + len] = reduce(zeta * (f[j + len] + kQ - t));
      }
    }
  }
  for (auto& c : f)
    c = reduce(c * 3303u);  // 3303 = 128^-1 mod q
}

// acc += f ∘ g in the NTT domain (pairs of degree-one products modulo X² − γ).
void multiplyAdd(Poly& acc, const Poly& f, const Poly& g) {
  for (int i = 0; i < 128; ++i) {
    const std::uint32_t a0 = f[2 * i], a1 = f[2 * i + 1], b0 = g[2 * i], b1 = g[2 * i + 1];
    acc[2 * i] = reduce(acc[2 * i] + a0 * b0 + reduce(a1 * b1) * std::uint32_t{kTables.gammas[i]});
    acc[2 * i + 1] = reduce(acc[2 * i + 1] + a0 * b1 + a1 * b0);
  }
}

void add(Poly& f, const Poly& g) {
  for (int i = 0; i < 256; ++i)
    f[i] = reduceOnce(f[i] + g[i]);
}

// Packs 256 values of d bits little-endian.
void encode(const Poly& f, int d, std::uint8_t* out) {
  std::uint32_t acc = 0;
  int bits = 0;
  for (int i = 0; i < 256; ++i) {
    acc |= std::uint32_t{f[i]} << bits;
    bits += d;
    while (bits >= 8) {
      *out++ = static_cast<std::uint8_t>(acc);
      acc >>= 8;
      bits -= 8;
    }
  }
}

void decode(const std::uint8_t* in, int d, Poly& f) {
  std::uint32_t acc = 0;
  int bits = 0;
  for (int i = 0; i < 256; ++i) {
    while (bits < d) {
      acc |= std::uint32_t{*in++} << bits;
      bits += 8;
    }
    f[i] = static_cast<std::uint16_t>(acc & ((1u << d) - 1));
    acc >>= d;
    bits -= d;
  }
}

// ByteDecode12 with its reduction modulo q.
void decode12(const std::uint8_t* in, Poly& f) {
  decode(in, 12, f);
  for (auto& c : f)
    c = reduceOnce(c);
}

void compress(Poly& f, int d) {
  for (auto& c : f)
    c = static_cast<std::uint16_t>(divideByQ((std::uint32_t{c} << d) + kQ / 2) & ((1u << d) - 1));
}

void decompress(Poly& f, int d) {
  for (auto& c : f)
    c = static_cast<std::uint16_t>((std::uint32_t{c} * kQ + (1u << (d - 1))) >> d);
}

// SampleNTT(ρ ‖ j ‖ i): rejection sampling of public data, so its branches leak nothing secret.
void sampleNtt(const std::uint8_t* rho, std::uint8_t j, std::uint8_t i, Poly& a) {
  Keccak xof = Keccak::shake128();
  xof.absorb(std::span<const std::uint8_t>(rho, 32));
  xof.absorbByte(j);
  xof.absorbByte(i);
  std::uint8_t block[Keccak::kShake128Rate];
  int n = 0;
  while (n < 256) {
    xof.squeeze(block);
    for (std::size_t p = 0; p + 3 <= sizeof block && n < 256; p += 3) {
      const std::uint16_t d1 = static_cast<std::uint16_t>(block[p] | ((block[p + 1] & 0x0F) << 8));
      const std::uint16_t d2 = static_cast<std::uint16_t>((block[p + 1] >> 4) | (block[p + 2] << 4));
      if (d1 < kQ) a[n++] = d1;
      if (d2 < kQ && n < 256) a[n++] = d2;
    }
  }
}

// Â[i][j] = SampleNTT(ρ ‖ j ‖ i).
void generateMatrix(const std::uint8_t* rho, Matrix& a) {
  for (int i = 0; i < kK; ++i) {
    for (int j = 0; j < kK; ++j) {
      sampleNtt(rho, static_cast<std::uint8_t>(j), static_cast<std::uint8_t>(i), a[i][j]);
    }
  }
}

// SamplePolyCBD_2(PRF_2(s, n)).
void sampleNoise(const std::uint8_t* s, std::uint8_t n, Poly& f) {
  Keccak prf = Keccak::shake256();
  prf.absorb(std::span<const std::uint8_t>(s, 32));
  prf.absorbByte(n);
  std::uint8_t bytes[kPrfBytes];
  prf.squeeze(bytes);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t nibble = (bytes[i / 2] >> (4 * (i % 2))) & 0x0F;
    const std::uint32_t x = (nibble & 1) + ((nibble >> 1) & 1);
    const std::uint32_t y = ((nibble >> 2) & 1) + ((nibble >> 3) & 1);
    f[i] = reduceOnce(x + kQ - y);
  }
  wipe(bytes, sizeof bytes);
}

// G = SHA3-512 of a ‖ b.
void hashG(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::uint8_t out[64]) {
  Keccak g = Keccak::sha3_512();
  g.absorb(a);
  g.absorb(b);
  g.squeeze(std::span<std::uint8_t>(out, 64));
}

// K-PKE.Encrypt(ek, m, r).
void encrypt(const std::uint8_t* ek, const std::uint8_t* m, const std::uint8_t* r, std::uint8_t* ct) {
  Vec tHat;
  for (int i = 0; i < kK; ++i)
    decode12(ek + kPolyBytes * i, tHat[i]);
  Matrix a;
  generateMatrix(ek + kVecBytes, a);

  std::uint8_t n = 0;
  Vec y, e1;
  Poly e2;
  for (auto& p : y)
    sampleNoise(r, n++, p);
  for (auto& p : e1)
    sampleNoise(r, n++, p);
  sampleNoise(r, n++, e2);
  for (auto& p : y)
    ntt(p);

  Vec u{};
  for (int i = 0; i < kK; ++i) {
    for (int j = 0; j < kK; ++j)
      multiplyAdd(u[i], a[j][i], y[j]);
    inverseNtt(u[i]);
    add(u[i], e1[i]);
  }

  Poly v{};
  for (int j = 0; j < kK; ++j)
    multiplyAdd(v, tHat[j], y[j]);
  inverseNtt(v);
  add(v, e2);
  Poly mu;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t bit = (m[i / 8] >> (i % 8)) & 1u;
    mu[i] = static_cast<std::uint16_t>((0u - bit) & ((kQ + 1) / 2));
  }
  add(v, mu);

  for (int i = 0; i < kK; ++i) {
    compress(u[i], kDu);
    encode(u[i], kDu, ct + 32 * kDu * i);
  }
  compress(v, kDv);
  encode(v, kDv, ct + kCtUBytes);

  wipe(y.data(), sizeof y);
  wipe(e1.data(), sizeof e1);
  wipe(e2.data(), sizeof e2);
  wipe(u.data(), sizeof u);
  wipe(v.data(), sizeof v);
  wipe(mu.data(), sizeof mu);
}

// K-PKE.Decrypt(dk_pke, c).
void decrypt(const std::uint8_t* dkPke, const std::uint8_t* ct, std::uint8_t m[32]) {
  Vec u;
  for (int i = 0; i < kK; ++i) {
    decode(ct + 32 * kDu * i, kDu, u[i]);
    decompress(u[i], kDu);
    ntt(u[i]);
  }
  Poly v;
  decode(ct + kCtUBytes, kDv, v);
  decompress(v, kDv);

  Vec sHat;
  for (int i = 0; i < kK; ++i)
    decode12(dkPke + kPolyBytes * i, sHat[i]);
  Poly w{};
  for (int i = 0; i < kK; ++i)
    multiplyAdd(w, sHat[i], u[i]);
  inverseNtt(w);
  for (int i = 0; i < 256; ++i)
    w[i] = reduceOnce(v[i] + kQ - w[i]);
  compress(w, 1);
  encode(w, 1, m);

  wipe(sHat.data(), sizeof sHat);
  wipe(w.data(), sizeof w);
}

}  // namespace

void wipe(void* data, std::size_t size) {
  explicit_bzero(data, size);
}

long firstBadEkGroup(EkIn ek) {
  for (std::size_t g = 0; g < kVecBytes; g += 3) {
    const std::uint32_t c0 = ek[g] | ((ek[g + 1] & 0x0Fu) << 8);
    const std::uint32_t c1 = (ek[g + 1] >> 4) | (std::uint32_t{ek[g + 2]} << 4);
    if (c0 >= kQ || c1 >= kQ) return static_cast<long>(g);
  }
  return -1;
}

bool dkHashMatches(DkIn dk) {
  const auto h = Keccak::sha3_256Of(dk.subspan(kVecBytes, kEkBytes));
  std::uint32_t diff = 0;
  for (std::size_t i = 0; i < h.size(); ++i)
    diff |= h[i] ^ dk[kVecBytes + kEkBytes + i];
  return diff == 0;
}

void keyPair(Seed seed, EkOut ek, DkOut dk) {
  std::uint8_t rhoSigma[64];
  const std::uint8_t k = kK;
  hashG(seed.first(32), std::span<const std::uint8_t>(&k, 1), rhoSigma);
  const std::uint8_t* rho = rhoSigma;
  const std::uint8_t* sigma = rhoSigma + 32;

  Matrix a;
  generateMatrix(rho, a);
  std::uint8_t n = 0;
  Vec s, e;
  for (auto& p : s)
    sampleNoise(sigma, n++, p);
  for (auto& p : e)
    sampleNoise(sigma, n++, p);
  for (auto& p : s)
    ntt(p);
  for (auto& p : e)
    ntt(p);

  Vec t{};
  for (int i = 0; i < kK; ++i) {
    for (int j = 0; j < kK; ++j)
      multiplyAdd(t[i], a[i][j], s[j]);
    add(t[i], e[i]);
  }

  for (int i = 0; i < kK; ++i)
    encode(t[i], 12, ek.data() + kPolyBytes * i);
  memcpy(ek.data() + kVecBytes, rho, 32);

  for (int i = 0; i < kK; ++i)
    encode(s[i], 12, dk.data() + kPolyBytes * i);
  memcpy(dk.data() + kVecBytes, ek.data(), kEkBytes);
  const auto h = Keccak::sha3_256Of(ek);
  memcpy(dk.data() + kVecBytes + kEkBytes, h.data(), h.size());
  memcpy(dk.data() + kVecBytes + kEkBytes + 32, seed.data() + 32, 32);

  wipe(rhoSigma, sizeof rhoSigma);
  wipe(s.data(), sizeof s);
  wipe(e.data(), sizeof e);
}

void encapsulate(EkIn ek, MessageIn m, CiphertextOut ct, SecretOut ss) {
  const auto h = Keccak::sha3_256Of(ek);
  std::uint8_t kr[64];
  hashG(m, h, kr);
  encrypt(ek.data(), m.data(), kr + 32, ct.data());
  memcpy(ss.data(), kr, 32);
  wipe(kr, sizeof kr);
}

void decapsulate(DkIn dk, CiphertextIn ct, SecretOut ss) {
  const std::uint8_t* dkPke = dk.data();
  const std::uint8_t* ekPke = dk.data() + kVecBytes;
  const auto h = dk.subspan(kVecBytes + kEkBytes, 32);
  const auto z = dk.subspan(kVecBytes + kEkBytes + 32, 32);

  std::uint8_t m[32];
  decrypt(dkPke, ct.data(), m);
  std::uint8_t kr[64];
  hashG(m, h, kr);

  std::uint8_t rejection[32];
  Keccak j = Keccak::shake256();
  j.absorb(z);
  j.absorb(ct);
  j.squeeze(rejection);

  std::uint8_t again[kCiphertextBytes];
  encrypt(ekPke, m, kr + 32, again);

  std::uint32_t diff = 0;
  for (std::size_t i = 0; i < kCiphertextBytes; ++i)
    diff |= std::uint32_t{again[i]} ^ ct[i];
  // All ones when the ciphertexts differ, zero when they match.
  const std::uint32_t mask = opaque(0u - ((diff + 0xFFu) >> 8));
  for (std::size_t i = 0; i < 32; ++i) {
    ss[i] = static_cast<std::uint8_t>(kr[i] ^ (mask & (kr[i] ^ rejection[i])));
  }

  wipe(m, sizeof m);
  wipe(kr, sizeof kr);
  wipe(rejection, sizeof rejection);
  wipe(again, sizeof again);
}

}  // namespace crypto::mlkem768
