#include "crypto/p256_order_inverse.h"

#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace crypto::p256 {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;
// Least significant limb first.
using Limbs = std::array<u64, 4>;

constexpr Limbs order = {0xf3b9cac2fc632551ULL, 0xbce6faada7179e84ULL, 0xffffffffffffffffULL,
                         0xffffffff00000000ULL};

// −n⁻¹ mod 2⁶⁴ by Newton's iteration, each step doubling the correct low bits.
constexpr u64 negatedInverseOfOrder() {
  u64 inverse = 1;
  for (int i = 0; i < 6; ++i)
    inverse *= 2 - order[0] * inverse;
  return 0 - inverse;
}
constexpr u64 montgomeryFactor = negatedInverseOfOrder();
static_assert(montgomeryFactor * order[0] == ~u64{0}, "the factor cancels the low limb");

// a + b + carry into out, giving the carry out; on x86-64 one adc, which plain 128-bit sums do not become.
[[gnu::always_inline]] inline unsigned char addWithCarry(unsigned char carry, u64 a, u64 b, u64& out) {
#if defined(__x86_64__)
  unsigned long long sum;
  carry = _addcarry_u64(carry, a, b, &sum);
  out = sum;
  return carry;
#else
  const u128 sum = static_cast<u128>(a) + b + carry;
  out = static_cast<u64>(sum);
  return static_cast<unsigned char>(sum >> 64);
#endif
}

// (a2 a1 a0) += x·y, the three-word column sum of a product-scanning multiplication.
[[gnu::always_inline]] inline void addProduct(u64 x, u64 y, u64& a0, u64& a1, u64& a2) {
  const u128 product = static_cast<u128>(x) * y;
  unsigned char carry = addWithCarry(0, a0, static_cast<u64>(product), a0);
  carry = addWithCarry(carry, a1, static_cast<u64>(product >> 64), a1);
  addWithCarry(carry, a2, 0, a2);
}

// a·b·2⁻²⁵⁶ mod n for a, b < n, column by column with the reduction folded into the same columns (short
// carry chains, which is what bounds this on current processors); the last subtraction of n is chosen by a
// mask, not a branch.
Limbs multiply(const Limbs& a, const Limbs& b) {
  u64 m[4];
  u64 t[5];
  u64 a0 = 0, a1 = 0, a2 = 0;
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
#pragma GCC unroll 4
    for (int j = 0; j < i; ++j) {
      addProduct(a[j], b[i - j], a0, a1, a2);
      addProduct(m[j], order[i - j], a0, a1, a2);
    }
    addProduct(a[i], b[0], a0, a1, a2);
    m[i] = a0 * montgomeryFactor;
    addProduct(m[i], order[0], a0, a1, a2);
    a0 = a1;
    a1 = a2;
    a2 = 0;
  }
#pragma GCC unroll 4
  for (int i = 4; i < 7; ++i) {
#pragma GCC unroll 4
    for (int j = i - 3; j < 4; ++j) {
      addProduct(a[j], b[i - j], a0, a1, a2);
      addProduct(m[j], order[i - j], a0, a1, a2);
    }
    t[i - 4] = a0;
    a0 = a1;
    a1 = a2;
    a2 = 0;
  }
  t[3] = a0;
  t[4] = a1;
  // t < 2n here; t − n is kept when it does not borrow past t's fifth limb.
  Limbs reduced;
  unsigned char borrow = 0;
  for (int j = 0; j < 4; ++j) {
    const u128 difference = static_cast<u128>(t[j]) - order[j] - borrow;
    reduced[j] = static_cast<u64>(difference);
    borrow = static_cast<unsigned char>(difference >> 64) & 1;
  }
  const u64 keepReduced = 0 - static_cast<u64>(t[4] >= borrow);
  Limbs out;
  for (int j = 0; j < 4; ++j)
    out[j] = (reduced[j] & keepReduced) | (t[j] & ~keepReduced);
  return out;
}

using i64 = std::int64_t;
using i128 = __int128;

// x + y mod n for x, y < n; the subtraction of n is chosen by a mask.
Limbs add(const Limbs& x, const Limbs& y) {
  Limbs sum;
  unsigned char carry = 0;
  for (int j = 0; j < 4; ++j)
    carry = addWithCarry(carry, x[j], y[j], sum[j]);
  Limbs reduced;
  unsigned char borrow = 0;
  for (int j = 0; j < 4; ++j) {
    const u128 difference = static_cast<u128>(sum[j]) - order[j] - borrow;
    reduced[j] = static_cast<u64>(difference);
    borrow = static_cast<unsigned char>(difference >> 64) & 1;
  }
  const u64 keepReduced = 0 - static_cast<u64>(carry >= borrow);
  Limbs out;
  for (int j = 0; j < 4; ++j)
    out[j] = (reduced[j] & keepReduced) | (sum[j] & ~keepReduced);
  return out;
}

// A signed 64-bit factor as a residue mod n: |x| itself, or n − |x| for negative x, chosen by a mask.
Limbs residue(u64 x) {
  const u64 negative = 0 - (x >> 63);
  const u64 magnitude = (x ^ negative) - negative;
  Limbs difference;
  unsigned char borrow = 0;
  for (int j = 0; j < 4; ++j) {
    const u128 d = static_cast<u128>(order[j]) - (j == 0 ? magnitude : 0) - borrow;
    difference[j] = static_cast<u64>(d);
    borrow = static_cast<unsigned char>(d >> 64) & 1;
  }
  Limbs out;
  for (int j = 0; j < 4; ++j)
    out[j] = (difference[j] & negative) | ((j == 0 ? magnitude : 0) & ~negative);
  return out;
}

// 2^count mod n, on public constants only.
Limbs powerOfTwo(int count) {
  Limbs r = {1, 0, 0, 0};
  for (int step = 0; step < count; ++step)
    r = add(r, r);
  return r;
}

// The inverse is Bernstein and Yang's constant-time gcd: a fixed number of division steps on (f, g), starting
// from (n, a), batched 62 at a time into a 2×2 matrix of signed 64-bit entries found from the low words
// alone. The matrix is then applied to the whole f and g (kept exact, in signed limbs of 62 bits) and to the
// pair (d, e) with f ≡ d·a·c, g ≡ e·a·c mod n, kept as residues. When g has reached 0, f = ±1 and
// a⁻¹ = ±d·c. Twelve batches (744 steps) cover the 741 steps Bernstein and Yang prove enough for 256-bit
// numbers, and more so the 590 known enough when delta starts at ½, as here (zeta = −1). Steps after g
// reached 0 leave f and the answer as they are.
constexpr int stepsPerBatch = 62;
constexpr int batches = 12;
constexpr u64 low62 = (u64{1} << 62) - 1;

struct Matrix {
  u64 u, v, q, r;  // signed values in two's complement
};

// Numbers of 256 bits and sign as five limbs of 62 bits, least significant first, the top one signed.
using Signed62 = std::array<i64, 5>;

Signed62 toSigned62(const Limbs& x) {
  return {static_cast<i64>(x[0] & low62), static_cast<i64>(((x[0] >> 62) | (x[1] << 2)) & low62),
          static_cast<i64>(((x[1] >> 60) | (x[2] << 4)) & low62),
          static_cast<i64>(((x[2] >> 58) | (x[3] << 6)) & low62), static_cast<i64>(x[3] >> 56)};
}

// 62 division steps on the low words of f (odd) and g, with zeta = −(delta + ½). Every step runs the same
// instructions: the choices are masks.
Matrix divisionSteps(i64& zeta, u64 f, u64 g) {
  u64 u = 1, v = 0, q = 0, r = 1;
  u64 z = static_cast<u64>(zeta);
  for (int i = 0; i < stepsPerBatch; ++i) {
    u64 swap = 0 - (z >> 63);  // zeta < 0
    const u64 odd = 0 - (g & 1);
    // g += ±f (and its row ±the row of f) when g is odd, the sign negative when zeta < 0.
    const u64 x = (f ^ swap) - swap;
    const u64 y = (u ^ swap) - swap;
    const u64 w = (v ^ swap) - swap;
    g += x & odd;
    q += y & odd;
    r += w & odd;
    swap &= odd;
    z = (z ^ swap) - 1;
    // On a swap f takes the old g, which is the new g plus the old f.
    f += g & swap;
    u += q & swap;
    v += r & swap;
    g >>= 1;
    u <<= 1;
    v <<= 1;
  }
  zeta = static_cast<i64>(z);
  return {u, v, q, r};
}

// (f, g) ← (u·f + v·g, q·f + r·g) / 2⁶², exact.
void applyToFg(const Matrix& t, Signed62& f, Signed62& g) {
  const i64 u = static_cast<i64>(t.u), v = static_cast<i64>(t.v), q = static_cast<i64>(t.q),
            r = static_cast<i64>(t.r);
  i128 cf = static_cast<i128>(u) * f[0] + static_cast<i128>(v) * g[0];
  i128 cg = static_cast<i128>(q) * f[0] + static_cast<i128>(r) * g[0];
  cf >>= 62;
  cg >>= 62;
  for (int i = 1; i < 5; ++i) {
    cf += static_cast<i128>(u) * f[i] + static_cast<i128>(v) * g[i];
    cg += static_cast<i128>(q) * f[i] + static_cast<i128>(r) * g[i];
    f[i - 1] = static_cast<i64>(static_cast<u64>(cf) & low62);
    g[i - 1] = static_cast<i64>(static_cast<u64>(cg) & low62);
    cf >>= 62;
    cg >>= 62;
  }
  f[4] = static_cast<i64>(cf);
  g[4] = static_cast<i64>(cg);
}

// (d, e) ← (u·d + v·e, q·d + r·e)·2⁻²⁵⁶ mod n, the factor 2⁻²⁵⁶ being the Montgomery product's own.
void applyToDe(const Matrix& t, Limbs& d, Limbs& e) {
  const Limbs u = residue(t.u), v = residue(t.v), q = residue(t.q), r = residue(t.r);
  const Limbs nextD = add(multiply(u, d), multiply(v, e));
  e = add(multiply(q, d), multiply(r, e));
  d = nextD;
}

}  // namespace

std::array<std::uint8_t, 32> inverseModOrder(base::ByteView a) {
  if (a.size() != 32) throw std::invalid_argument("a 32-byte scalar");
  // Each batch scales d and e by 2²⁵⁶/2⁶², so a⁻¹ = ±d·2^(12·194); the Montgomery product by
  // 2^(12·194 + 256) gives that.
  static const Limbs correction = powerOfTwo(batches * (256 - stepsPerBatch) + 256);
  Limbs value{};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 8; ++k)
      value[j] |= static_cast<u64>(a[31 - 8 * j - k]) << (8 * k);

  Signed62 f = toSigned62(order);
  Signed62 g = toSigned62(value);
  Limbs d = {0, 0, 0, 0};
  Limbs e = {1, 0, 0, 0};
  i64 zeta = -1;
  for (int batch = 0; batch < batches; ++batch) {
    const u64 fLow = static_cast<u64>(f[0]) | (static_cast<u64>(f[1]) << 62);
    const u64 gLow = static_cast<u64>(g[0]) | (static_cast<u64>(g[1]) << 62);
    const Matrix t = divisionSteps(zeta, fLow, gLow);
    applyToFg(t, f, g);
    applyToDe(t, d, e);
  }
  Limbs result = multiply(d, correction);
  // f is now +1 or −1; for −1 the inverse is n − result.
  const u64 negative = 0 - (static_cast<u64>(f[4]) >> 63);
  Limbs negated;
  unsigned char borrow = 0;
  for (int j = 0; j < 4; ++j) {
    const u128 difference = static_cast<u128>(order[j]) - result[j] - borrow;
    negated[j] = static_cast<u64>(difference);
    borrow = static_cast<unsigned char>(difference >> 64) & 1;
  }
  for (int j = 0; j < 4; ++j)
    result[j] = (negated[j] & negative) | (result[j] & ~negative);

  std::array<std::uint8_t, 32> out{};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 8; ++k)
      out[31 - 8 * j - k] = static_cast<std::uint8_t>(result[j] >> (8 * k));
  base::wipe(value.data(), sizeof value);
  base::wipe(f.data(), sizeof f);
  base::wipe(g.data(), sizeof g);
  base::wipe(d.data(), sizeof d);
  base::wipe(e.data(), sizeof e);
  base::wipe(result.data(), sizeof result);
  base::wipe(negated.data(), sizeof negated);
  return out;
}

}  // namespace crypto::p256
