#include "app/net/sealing/p256.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <memory>
#include <stdexcept>

#include "app/net/sealing/rfc6979.h"

namespace net::p256 {
namespace {

struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct PointFree {
  void operator()(EC_POINT* p) const { EC_POINT_clear_free(p); }
};
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;

const EC_GROUP* group() {
  static const EC_GROUP* const g = [] {
    EC_GROUP* made = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
    if (!made) throw std::runtime_error("P-256 is not available");
    return made;
  }();
  return g;
}

void need(bool ok) {
  if (!ok) throw std::runtime_error("P-256 arithmetic failed");
}

Bn number(base::ByteView bytes, bool secret = false) {
  Bn n(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
  need(n != nullptr);
  if (secret) BN_set_flags(n.get(), BN_FLG_CONSTTIME);
  return n;
}

Bn fresh(bool secret = false) {
  Bn n(BN_new());
  need(n != nullptr);
  if (secret) BN_set_flags(n.get(), BN_FLG_CONSTTIME);
  return n;
}

Point point() {
  Point p(EC_POINT_new(group()));
  need(p != nullptr);
  return p;
}

base::Bytes fixed(const BIGNUM* value) {
  base::Bytes out(scalarSize);
  need(BN_bn2binpad(value, out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size()));
  return out;
}

// A compressed point of the curve other than infinity, or null.
Point decode(base::ByteView key, BN_CTX* ctx) {
  if (key.size() != publicKeySize || (key[0] != 2 && key[0] != 3)) return nullptr;
  Point p = point();
  if (EC_POINT_oct2point(group(), p.get(), key.data(), key.size(), ctx) != 1) return nullptr;
  if (EC_POINT_is_at_infinity(group(), p.get()) || EC_POINT_is_on_curve(group(), p.get(), ctx) != 1)
    return nullptr;
  return p;
}

Bn xOf(const EC_POINT* p, BN_CTX* ctx) {
  Bn x = fresh();
  need(EC_POINT_get_affine_coordinates(group(), p, x.get(), nullptr, ctx) == 1);
  return x;
}

Ctx context() {
  Ctx ctx(BN_CTX_new());
  need(ctx != nullptr);
  return ctx;
}

}  // namespace

const base::Bytes& order() {
  static const base::Bytes n = fixed(EC_GROUP_get0_order(group()));
  return n;
}

bool validScalar(base::ByteView scalar) {
  if (scalar.size() != scalarSize) return false;
  Bn d = number(scalar, true);
  return !BN_is_zero(d.get()) && BN_cmp(d.get(), EC_GROUP_get0_order(group())) < 0;
}

base::Bytes publicKeyOf(base::ByteView scalar) {
  if (!validScalar(scalar)) throw std::invalid_argument("not a P-256 private key");
  Ctx ctx = context();
  Bn d = number(scalar, true);
  Point p = point();
  need(EC_POINT_mul(group(), p.get(), d.get(), nullptr, nullptr, ctx.get()) == 1);
  base::Bytes out(publicKeySize);
  need(EC_POINT_point2oct(group(), p.get(), POINT_CONVERSION_COMPRESSED, out.data(), out.size(), ctx.get()) ==
       publicKeySize);
  return out;
}

std::optional<base::Bytes> sharedX(base::ByteView scalar, base::ByteView peerKey) {
  try {
    if (!validScalar(scalar)) return std::nullopt;
    Ctx ctx = context();
    Point q = decode(peerKey, ctx.get());
    if (!q) return std::nullopt;
    Bn d = number(scalar, true);
    Point product = point();
    if (EC_POINT_mul(group(), product.get(), nullptr, q.get(), d.get(), ctx.get()) != 1 ||
        EC_POINT_is_at_infinity(group(), product.get()))
      return std::nullopt;
    return fixed(xOf(product.get(), ctx.get()).get());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Bytes sign(base::ByteView scalar, base::ByteView digest) {
  if (!validScalar(scalar)) throw std::invalid_argument("not a P-256 private key");
  if (digest.size() != 32) throw std::invalid_argument("a 32-byte digest");
  const BIGNUM* n = EC_GROUP_get0_order(group());
  Ctx ctx = context();
  Bn d = number(scalar, true);
  Bn e = number(digest);
  need(BN_nnmod(e.get(), e.get(), n, ctx.get()) == 1);
  Bn nMinus2 = fresh();
  need(BN_copy(nMinus2.get(), n) && BN_sub_word(nMinus2.get(), 2) == 1);

  Rfc6979 nonces(order(), scalar, digest);
  for (;;) {
    base::Bytes kBytes = nonces.next();
    Bn k = number(kBytes, true);
    base::wipe(kBytes);
    Point big = point();
    need(EC_POINT_mul(group(), big.get(), k.get(), nullptr, nullptr, ctx.get()) == 1);
    Bn r = xOf(big.get(), ctx.get());
    need(BN_nnmod(r.get(), r.get(), n, ctx.get()) == 1);
    if (BN_is_zero(r.get())) continue;
    // k⁻¹ = k^(n−2) mod n, by Fermat, in constant time.
    Bn kInverse = fresh(true);
    need(BN_mod_exp_mont_consttime(kInverse.get(), k.get(), nMinus2.get(), n, ctx.get(), nullptr) == 1);
    Bn s = fresh(true);
    need(BN_mod_mul(s.get(), r.get(), d.get(), n, ctx.get()) == 1);
    need(BN_mod_add(s.get(), s.get(), e.get(), n, ctx.get()) == 1);
    need(BN_mod_mul(s.get(), s.get(), kInverse.get(), n, ctx.get()) == 1);
    if (BN_is_zero(s.get())) continue;
    base::Bytes out = fixed(r.get());
    base::Bytes sBytes = fixed(s.get());
    out.insert(out.end(), sBytes.begin(), sBytes.end());
    return out;
  }
}

bool verify(base::ByteView publicKey, base::ByteView digest, base::ByteView signature) {
  if (signature.size() != signatureSize || publicKey.size() != publicKeySize || digest.size() != 32)
    return false;
  try {
    const BIGNUM* n = EC_GROUP_get0_order(group());
    Ctx ctx = context();
    Point q = decode(publicKey, ctx.get());
    if (!q) return false;
    Bn r = number(signature.first(32));
    Bn s = number(signature.last(32));
    if (BN_is_zero(r.get()) || BN_is_zero(s.get()) || BN_cmp(r.get(), n) >= 0 || BN_cmp(s.get(), n) >= 0)
      return false;
    Bn e = number(digest);
    need(BN_nnmod(e.get(), e.get(), n, ctx.get()) == 1);
    Bn w = fresh();
    need(BN_mod_inverse(w.get(), s.get(), n, ctx.get()) != nullptr);
    Bn u1 = fresh();
    Bn u2 = fresh();
    need(BN_mod_mul(u1.get(), e.get(), w.get(), n, ctx.get()) == 1);
    need(BN_mod_mul(u2.get(), r.get(), w.get(), n, ctx.get()) == 1);
    Point x = point();
    need(EC_POINT_mul(group(), x.get(), u1.get(), q.get(), u2.get(), ctx.get()) == 1);
    if (EC_POINT_is_at_infinity(group(), x.get())) return false;
    Bn v = xOf(x.get(), ctx.get());
    need(BN_nnmod(v.get(), v.get(), n, ctx.get()) == 1);
    return BN_cmp(v.get(), r.get()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace net::p256
