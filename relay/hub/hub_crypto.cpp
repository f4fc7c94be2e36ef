#include "relay/hub/hub_crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>
#include <stdexcept>

namespace relay::crypto {
namespace {

template <typename T, void (*F)(T*)>
struct Free {
  void operator()(T* p) const { F(p); }
};
using BnPtr = std::unique_ptr<BIGNUM, Free<BIGNUM, BN_free>>;
using GroupPtr = std::unique_ptr<EC_GROUP, Free<EC_GROUP, EC_GROUP_free>>;
using PointPtr = std::unique_ptr<EC_POINT, Free<EC_POINT, EC_POINT_free>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Free<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Free<EVP_MD_CTX, EVP_MD_CTX_free>>;
using SigPtr = std::unique_ptr<ECDSA_SIG, Free<ECDSA_SIG, ECDSA_SIG_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Free<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using ParamPtr = std::unique_ptr<OSSL_PARAM, Free<OSSL_PARAM, OSSL_PARAM_free>>;

const EC_GROUP* group() {
  static const EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
  return g;
}

BnPtr bnOf(base::ByteView bytes) {
  return BnPtr(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

bool inOrder(const BIGNUM* v) {
  const BIGNUM* n = EC_GROUP_get0_order(group());
  return !BN_is_zero(v) && !BN_is_negative(v) && BN_cmp(v, n) < 0;
}

PkeyPtr publicKeyOf(base::ByteView key) {
  if (key.size() != 33 || (key[0] != 2 && key[0] != 3)) return nullptr;
  ParamBldPtr bld(OSSL_PARAM_BLD_new());
  if (!bld) return nullptr;
  if (!OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) ||
      !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, key.data(), key.size()))
    return nullptr;
  ParamPtr params(OSSL_PARAM_BLD_to_param(bld.get()));
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0) return nullptr;
  EVP_PKEY* raw = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &raw, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0) return nullptr;
  return PkeyPtr(raw);
}

}  // namespace

base::Bytes sha256(base::ByteView bytes) {
  base::Bytes out(32);
  SHA256(bytes.data(), bytes.size(), out.data());
  return out;
}

std::string sha256Hex(std::string_view text) {
  return base::toHex(sha256(base::ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

base::Bytes hmacSha256(base::ByteView key, base::ByteView message) {
  base::Bytes out(32);
  unsigned int n = 32;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), out.data(),
       &n);
  return out;
}

base::Bytes pbkdf2Sha256(base::ByteView password, base::ByteView salt, int iterations) {
  base::Bytes out(32);
  PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                    salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha256(), 32, out.data());
  return out;
}

base::Bytes randomBytes(std::size_t n) {
  base::Bytes out(n);
  if (RAND_bytes(out.data(), static_cast<int>(n)) != 1) throw std::runtime_error("no secure random bytes");
  return out;
}

std::string nameOf(base::ByteView key) {
  const auto digest = sha256(key);
  return base::toHex(base::ByteView(digest).first(16));
}

bool isKey(base::ByteView key) {
  return publicKeyOf(key) != nullptr;
}

bool verify(base::ByteView key, base::ByteView message, base::ByteView signature) {
  if (signature.size() != 64) return false;
  PkeyPtr pkey = publicKeyOf(key);
  if (!pkey) return false;
  BnPtr r = bnOf(signature.first(32)), s = bnOf(signature.subspan(32));
  if (!r || !s || !inOrder(r.get()) || !inOrder(s.get())) return false;
  SigPtr sig(ECDSA_SIG_new());
  if (!sig || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1) return false;
  r.release();
  s.release();
  unsigned char* der = nullptr;
  const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
  if (derLength <= 0) return false;
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> derOwner(
      der, [](unsigned char* p) { OPENSSL_free(p); });
  MdCtxPtr md(EVP_MD_CTX_new());
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(md.get(), der, static_cast<std::size_t>(derLength), message.data(),
                          message.size()) == 1;
}

bool isScalar(base::ByteView scalar) {
  if (scalar.size() != 32) return false;
  BnPtr d = bnOf(scalar);
  return d && inOrder(d.get());
}

std::optional<base::Bytes> publicOf(base::ByteView scalar) {
  if (!isScalar(scalar)) return std::nullopt;
  BnPtr d = bnOf(scalar);
  BN_set_flags(d.get(), BN_FLG_CONSTTIME);
  PointPtr point(EC_POINT_new(group()));
  if (!point || EC_POINT_mul(group(), point.get(), d.get(), nullptr, nullptr, nullptr) != 1)
    return std::nullopt;
  base::Bytes out(33);
  if (EC_POINT_point2oct(group(), point.get(), POINT_CONVERSION_COMPRESSED, out.data(), out.size(),
                         nullptr) != 33)
    return std::nullopt;
  return out;
}

}  // namespace relay::crypto
