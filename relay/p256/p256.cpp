#include "relay/p256/p256.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>

#include <memory>
#include <new>

#include "relay/sha256/sha256.h"

namespace relay {
namespace {

struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct PointFree {
  void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
struct MontFree {
  void operator()(BN_MONT_CTX* m) const { BN_MONT_CTX_free(m); }
};
using Ctx = std::unique_ptr<BN_CTX, BnCtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;
using Mont = std::unique_ptr<BN_MONT_CTX, MontFree>;

void need(bool ok) {
  if (!ok) throw std::bad_alloc();
}

Bn newBn() {
  Bn b(BN_new());
  need(b != nullptr);
  return b;
}

Bn secretBn() {
  Bn b = newBn();
  BN_set_flags(b.get(), BN_FLG_CONSTTIME);
  return b;
}

Bn bnOf(base::ByteView bytes) {
  Bn b = newBn();
  need(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), b.get()) != nullptr);
  return b;
}

// The curve's constants, made once and only read afterwards.
struct Curve {
  EC_GROUP* group = nullptr;
  BIGNUM* p = nullptr;
  const BIGNUM* n = nullptr;
  Curve() {
    group = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
    p = BN_new();
    need(group != nullptr && p != nullptr && EC_GROUP_get_curve(group, p, nullptr, nullptr, nullptr) == 1);
    n = EC_GROUP_get0_order(group);
    need(n != nullptr);
  }
};

const Curve& curve() {
  static const Curve c;
  return c;
}

Ctx newCtx() {
  Ctx c(BN_CTX_new());
  need(c != nullptr);
  return c;
}

Point newPoint() {
  Point p(EC_POINT_new(curve().group));
  need(p != nullptr);
  return p;
}

base::Bytes bytes32(const BIGNUM* v) {
  base::Bytes out(32);
  need(BN_bn2binpad(v, out.data(), 32) == 32);
  return out;
}

// Decodes a compressed key, refusing every other form and x values at or above p.
Point pointOf(base::ByteView bytes, BN_CTX* ctx) {
  if (bytes.size() != 33 || (bytes[0] != 2 && bytes[0] != 3)) return nullptr;
  Bn x = bnOf(bytes.subspan(1));
  if (BN_cmp(x.get(), curve().p) >= 0) return nullptr;
  Point point = newPoint();
  if (EC_POINT_oct2point(curve().group, point.get(), bytes.data(), bytes.size(), ctx) != 1) {
    return nullptr;
  }
  return point;
}

bool inOrderRange(const BIGNUM* v) { return !BN_is_zero(v) && BN_cmp(v, curve().n) < 0; }

}  // namespace

bool P256::isKey(base::ByteView bytes) {
  Ctx ctx = newCtx();
  return pointOf(bytes, ctx.get()) != nullptr;
}

base::Bytes P256::publicOf(base::ByteView scalar) {
  const Curve& c = curve();
  Ctx ctx = newCtx();
  Bn d = secretBn();
  need(BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), d.get()) != nullptr);
  if (scalar.size() > 32 || !inOrderRange(d.get())) throw std::invalid_argument("a secret number out of range");
  Point point = newPoint();
  need(EC_POINT_mul(c.group, point.get(), d.get(), nullptr, nullptr, ctx.get()) == 1);
  base::Bytes out(33);
  need(EC_POINT_point2oct(c.group, point.get(), POINT_CONVERSION_COMPRESSED, out.data(), out.size(), ctx.get()) ==
       33);
  return out;
}

base::Bytes P256::sign(base::ByteView scalar, base::ByteView message, base::ByteView nonce) {
  const Curve& c = curve();
  Ctx ctx = newCtx();

  Bn k = secretBn();
  {
    Bn raw = secretBn();
    need(BN_bin2bn(nonce.data(), static_cast<int>(nonce.size()), raw.get()) != nullptr);
    need(BN_nnmod(k.get(), raw.get(), c.n, ctx.get()) == 1);
  }
  if (BN_is_zero(k.get())) throw std::invalid_argument("a secret number of nothing");

  Bn d = secretBn();
  {
    Bn raw = secretBn();
    need(BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), raw.get()) != nullptr);
    need(BN_nnmod(d.get(), raw.get(), c.n, ctx.get()) == 1);
  }

  // R = k*G through OpenSSL's constant-time ladder; r = x(R) mod n.
  Point bigR = newPoint();
  need(EC_POINT_mul(c.group, bigR.get(), k.get(), nullptr, nullptr, ctx.get()) == 1);
  Bn x = newBn();
  need(EC_POINT_get_affine_coordinates(c.group, bigR.get(), x.get(), nullptr, ctx.get()) == 1);
  Bn r = newBn();
  need(BN_nnmod(r.get(), x.get(), c.n, ctx.get()) == 1);

  Bn e = bnOf(sha256(message));
  need(BN_nnmod(e.get(), e.get(), c.n, ctx.get()) == 1);

  // s = k^-1 (e + r d) mod n, with the inverse by Fermat and the products in Montgomery form.
  Mont mont(BN_MONT_CTX_new());
  need(mont != nullptr && BN_MONT_CTX_set(mont.get(), c.n, ctx.get()) == 1);
  Bn nMinus2 = newBn();
  need(BN_copy(nMinus2.get(), c.n) != nullptr && BN_sub_word(nMinus2.get(), 2) == 1);
  Bn kInverse = secretBn();
  need(BN_mod_exp_mont_consttime(kInverse.get(), k.get(), nMinus2.get(), c.n, ctx.get(), mont.get()) == 1);

  Bn dMont = secretBn();
  need(BN_to_montgomery(dMont.get(), d.get(), mont.get(), ctx.get()) == 1);
  Bn rd = secretBn();
  need(BN_mod_mul_montgomery(rd.get(), r.get(), dMont.get(), mont.get(), ctx.get()) == 1);
  Bn sum = secretBn();
  need(BN_mod_add_quick(sum.get(), rd.get(), e.get(), c.n) == 1);
  Bn kInverseMont = secretBn();
  need(BN_to_montgomery(kInverseMont.get(), kInverse.get(), mont.get(), ctx.get()) == 1);
  Bn s = newBn();
  need(BN_mod_mul_montgomery(s.get(), sum.get(), kInverseMont.get(), mont.get(), ctx.get()) == 1);

  if (BN_is_zero(r.get()) || BN_is_zero(s.get())) throw std::invalid_argument("a secret number that signs nothing");
  base::Bytes out = bytes32(r.get());
  base::Bytes sBytes = bytes32(s.get());
  out.insert(out.end(), sBytes.begin(), sBytes.end());
  return out;
}

base::Bytes P256::sign(base::ByteView scalar, base::ByteView message) {
  base::Bytes nonce = randomScalar();
  base::Bytes signature = sign(scalar, message, nonce);
  base::wipe(nonce);
  return signature;
}

bool P256::verify(base::ByteView key, base::ByteView message, base::ByteView signature) {
  const Curve& c = curve();
  Ctx ctx = newCtx();
  Point q = pointOf(key, ctx.get());
  if (!q || signature.size() != 64) return false;
  Bn r = bnOf(signature.first(32));
  Bn s = bnOf(signature.subspan(32));
  if (!inOrderRange(r.get()) || !inOrderRange(s.get())) return false;

  Bn e = bnOf(sha256(message));
  Bn w = newBn();
  if (BN_mod_inverse(w.get(), s.get(), c.n, ctx.get()) == nullptr) return false;
  Bn u1 = newBn();
  Bn u2 = newBn();
  need(BN_mod_mul(u1.get(), e.get(), w.get(), c.n, ctx.get()) == 1);
  need(BN_mod_mul(u2.get(), r.get(), w.get(), c.n, ctx.get()) == 1);

  Point sum = newPoint();
  need(EC_POINT_mul(c.group, sum.get(), u1.get(), q.get(), u2.get(), ctx.get()) == 1);
  if (EC_POINT_is_at_infinity(c.group, sum.get()) == 1) return false;
  Bn x = newBn();
  need(EC_POINT_get_affine_coordinates(c.group, sum.get(), x.get(), nullptr, ctx.get()) == 1);
  need(BN_nnmod(x.get(), x.get(), c.n, ctx.get()) == 1);
  return BN_cmp(x.get(), r.get()) == 0;
}

base::Bytes P256::randomScalar() {
  base::Bytes out(32);
  for (;;) {
    need(RAND_priv_bytes(out.data(), 32) == 1);
    Bn v = secretBn();
    need(BN_bin2bn(out.data(), 32, v.get()) != nullptr);
    if (inOrderRange(v.get())) return out;
  }
}

}  // namespace relay
