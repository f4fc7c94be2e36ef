// OpenSSL 3.0 takes a precomputed k⁻¹ and r only through its EC_KEY signing call, which it marks
// deprecated; that call is the one way to reach its constant-time ECDSA arithmetic with our own nonce.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/p256.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "crypto/p256_order_inverse.h"
#include "crypto/rfc6979.h"
#include "crypto/sha256.h"

namespace crypto::p256 {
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
struct KeyFree {
  void operator()(EC_KEY* k) const { EC_KEY_free(k); }
};
struct SigFree {
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
using Ctx = std::unique_ptr<BN_CTX, CtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Point = std::unique_ptr<EC_POINT, PointFree>;
using Key = std::unique_ptr<EC_KEY, KeyFree>;
using Sig = std::unique_ptr<ECDSA_SIG, SigFree>;

void need(bool ok) {
  if (!ok) throw std::runtime_error("P-256 arithmetic failed");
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

Ctx context() {
  Ctx ctx(BN_CTX_new());
  need(ctx != nullptr);
  return ctx;
}

Bn number(base::ByteView bytes, bool secret = false) {
  Bn n(BN_new());
  need(n != nullptr);
  if (secret) BN_set_flags(n.get(), BN_FLG_CONSTTIME);
  need(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), n.get()) != nullptr);
  return n;
}

Bn fresh(bool secret = false) {
  Bn n(BN_new());
  need(n != nullptr);
  if (secret) BN_set_flags(n.get(), BN_FLG_CONSTTIME);
  return n;
}

Point point() {
  Point p(EC_POINT_new(curve().group));
  need(p != nullptr);
  return p;
}

base::Bytes fixed(const BIGNUM* value) {
  base::Bytes out(scalarSize);
  need(BN_bn2binpad(value, out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size()));
  return out;
}

// A compressed point of the curve other than infinity, or null. x at or above p is refused outright rather
// than left to the decoder.
Point decode(base::ByteView key, BN_CTX* ctx) {
  if (key.size() != publicKeySize || (key[0] != 2 && key[0] != 3)) return nullptr;
  const Curve& c = curve();
  if (BN_cmp(number(key.subspan(1)).get(), c.p) >= 0) return nullptr;
  Point p = point();
  if (EC_POINT_oct2point(c.group, p.get(), key.data(), key.size(), ctx) != 1) return nullptr;
  if (EC_POINT_is_at_infinity(c.group, p.get()) || EC_POINT_is_on_curve(c.group, p.get(), ctx) != 1)
    return nullptr;
  return p;
}

// Decoded public keys by their compressed bytes. Decompressing takes a square root, which cost verification
// as much as a fifth of its time, and the keys that sign, and the prekeys sealed to, are mostly the same few
// contacts and devices. Each thread keeps its own few, so no lock is taken; only keys that decoded are kept.
class DecodedKeys {
 public:
  // The point of the key, decoded now or found; null when the bytes are not a key. Valid until the next
  // call on this thread.
  const EC_POINT* find(base::ByteView key, BN_CTX* ctx) {
    if (key.size() != publicKeySize) return nullptr;
    for (Entry& entry : entries_) {
      if (entry.point && std::equal(key.begin(), key.end(), entry.key.begin())) {
        entry.used = true;
        return entry.point.get();
      }
    }
    Point point = decode(key, ctx);
    if (!point) return nullptr;
    // A second chance for keys used since the hand last passed them, so one-time keys (the ephemeral keys of
    // sealed messages) push out each other rather than the keys that come back.
    while (entries_[next_].used) {
      entries_[next_].used = false;
      next_ = (next_ + 1) % entries_.size();
    }
    Entry& slot = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    std::copy(key.begin(), key.end(), slot.key.begin());
    slot.point = std::move(point);
    return slot.point.get();
  }

  static DecodedKeys& ofThisThread() {
    thread_local DecodedKeys keys;
    return keys;
  }

 private:
  struct Entry {
    std::array<std::uint8_t, publicKeySize> key{};
    Point point;
    bool used = false;
  };
  std::array<Entry, 16> entries_;
  std::size_t next_ = 0;
};

Bn xOf(const EC_POINT* p, BN_CTX* ctx) {
  Bn x = fresh();
  need(EC_POINT_get_affine_coordinates(curve().group, p, x.get(), nullptr, ctx) == 1);
  return x;
}

// An EC_KEY that holds d only; OpenSSL copies the scalar with its constant-time flag and clears it on free.
Key signingKey(base::ByteView scalar) {
  Key key(EC_KEY_new());
  need(key != nullptr && EC_KEY_set_group(key.get(), curve().group) == 1);
  Bn d = number(scalar, true);
  need(EC_KEY_set_private_key(key.get(), d.get()) == 1);
  return key;
}

}  // namespace

const base::Bytes& order() {
  static const base::Bytes n = fixed(curve().n);
  return n;
}

bool validScalar(base::ByteView scalar) {
  if (scalar.size() != scalarSize) return false;
  Bn d = number(scalar, true);
  return !BN_is_zero(d.get()) && BN_cmp(d.get(), curve().n) < 0;
}

bool isPublicKey(base::ByteView key) {
  try {
    Ctx ctx = context();
    return decode(key, ctx.get()) != nullptr;
  } catch (const std::exception&) {
    return false;
  }
}

base::Bytes randomScalar() {
  base::Bytes out(scalarSize);
  for (;;) {
    need(RAND_priv_bytes(out.data(), static_cast<int>(out.size())) == 1);
    if (validScalar(out)) return out;
  }
}

base::Bytes publicKeyOf(base::ByteView scalar) {
  if (!validScalar(scalar)) throw std::invalid_argument("not a P-256 private key");
  const Curve& c = curve();
  Ctx ctx = context();
  Bn d = number(scalar, true);
  Point p = point();
  need(EC_POINT_mul(c.group, p.get(), d.get(), nullptr, nullptr, ctx.get()) == 1);
  base::Bytes out(publicKeySize);
  need(EC_POINT_point2oct(c.group, p.get(), POINT_CONVERSION_COMPRESSED, out.data(), out.size(), ctx.get()) ==
       publicKeySize);
  return out;
}

std::optional<base::Bytes> sharedX(base::ByteView scalar, base::ByteView peerKey) {
  try {
    if (!validScalar(scalar)) return std::nullopt;
    const Curve& c = curve();
    Ctx ctx = context();
    const EC_POINT* q = DecodedKeys::ofThisThread().find(peerKey, ctx.get());
    if (!q) return std::nullopt;
    Bn d = number(scalar, true);
    Point product = point();
    if (EC_POINT_mul(c.group, product.get(), nullptr, q, d.get(), ctx.get()) != 1 ||
        EC_POINT_is_at_infinity(c.group, product.get()))
      return std::nullopt;
    return fixed(xOf(product.get(), ctx.get()).get());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Bytes signDigest(base::ByteView scalar, base::ByteView digest) {
  if (!validScalar(scalar)) throw std::invalid_argument("not a P-256 private key");
  if (digest.size() != 32) throw std::invalid_argument("a 32-byte digest");
  const Curve& c = curve();
  Ctx ctx = context();
  Key key = signingKey(scalar);
  // e mod n: public, and what ECDSA uses; reducing it here keeps every input of OpenSSL's arithmetic below n.
  base::Bytes e;
  {
    Bn value = number(digest);
    need(BN_nnmod(value.get(), value.get(), c.n, ctx.get()) == 1);
    e = fixed(value.get());
  }

  Rfc6979 nonces(order(), scalar, digest);
  for (;;) {
    base::Bytes kBytes = nonces.next();
    Bn k = number(kBytes, true);
    // k⁻¹ mod n on our own fixed-length path: OpenSSL's general constant-time exponentiation took as long
    // as a third of the signature.
    std::array<std::uint8_t, 32> inverseBytes = inverseModOrder(kBytes);
    base::wipe(kBytes);
    Bn kInverse = number(inverseBytes, true);
    base::wipe(inverseBytes.data(), inverseBytes.size());
    // R = k·G on OpenSSL's constant-time path for secret scalars; r = x(R) mod n is public.
    Point big = point();
    need(EC_POINT_mul(c.group, big.get(), k.get(), nullptr, nullptr, ctx.get()) == 1);
    Bn r = xOf(big.get(), ctx.get());
    need(BN_nnmod(r.get(), r.get(), c.n, ctx.get()) == 1);
    if (BN_is_zero(r.get())) continue;
    // s = k⁻¹(e + r·d) in OpenSSL's fixed-length Montgomery arithmetic. It refuses our k⁻¹ and r only when s
    // comes out 0, and then the next nonce is due.
    ERR_clear_error();
    Sig signature(ECDSA_do_sign_ex(e.data(), static_cast<int>(e.size()), kInverse.get(), r.get(), key.get()));
    if (!signature) {
      const bool sIsZero = ERR_GET_REASON(ERR_peek_last_error()) == EC_R_NEED_NEW_SETUP_VALUES;
      ERR_clear_error();
      if (sIsZero) continue;
      throw std::runtime_error("P-256 signing failed");
    }
    const BIGNUM* sigR = nullptr;
    const BIGNUM* sigS = nullptr;
    ECDSA_SIG_get0(signature.get(), &sigR, &sigS);
    base::Bytes out = fixed(sigR);
    base::Bytes sBytes = fixed(sigS);
    out.insert(out.end(), sBytes.begin(), sBytes.end());
    return out;
  }
}

bool verifyDigest(base::ByteView publicKey, base::ByteView digest, base::ByteView signature) {
  if (signature.size() != signatureSize || publicKey.size() != publicKeySize || digest.size() != 32)
    return false;
  try {
    const Curve& c = curve();
    Ctx ctx = context();
    const EC_POINT* q = DecodedKeys::ofThisThread().find(publicKey, ctx.get());
    if (!q) return false;
    Bn r = number(signature.first(32));
    Bn s = number(signature.last(32));
    if (BN_is_zero(r.get()) || BN_is_zero(s.get()) || BN_cmp(r.get(), c.n) >= 0 || BN_cmp(s.get(), c.n) >= 0)
      return false;
    Bn e = number(digest);
    need(BN_nnmod(e.get(), e.get(), c.n, ctx.get()) == 1);
    Bn w = fresh();
    need(BN_mod_inverse(w.get(), s.get(), c.n, ctx.get()) != nullptr);
    Bn u1 = fresh();
    Bn u2 = fresh();
    need(BN_mod_mul(u1.get(), e.get(), w.get(), c.n, ctx.get()) == 1);
    need(BN_mod_mul(u2.get(), r.get(), w.get(), c.n, ctx.get()) == 1);
    Point x = point();
    need(EC_POINT_mul(c.group, x.get(), u1.get(), q, u2.get(), ctx.get()) == 1);
    if (EC_POINT_is_at_infinity(c.group, x.get())) return false;
    Bn v = xOf(x.get(), ctx.get());
    need(BN_nnmod(v.get(), v.get(), c.n, ctx.get()) == 1);
    return BN_cmp(v.get(), r.get()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

base::Bytes sign(base::ByteView scalar, base::ByteView message) {
  return signDigest(scalar, sha256(message));
}

bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  if (signature.size() != signatureSize || publicKey.size() != publicKeySize) return false;
  try {
    return verifyDigest(publicKey, sha256(message), signature);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace crypto::p256
