#pragma once

// Real P-256 keys and signatures for tests, made with OpenSSL, in the forms the relay reads: 33-byte
// compressed keys and raw 64-byte r||s signatures.

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "base/bytes.h"
#include "relay/hub/hub_crypto.h"

namespace relay::testing {

class TestKey {
 public:
  TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free) {
    if (!key_) throw std::runtime_error("keygen");
    EVP_PKEY_set_utf8_string_param(key_.get(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "compressed");
    publicKey_.resize(33);
    std::size_t n = 0;
    if (EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_PUB_KEY, publicKey_.data(), 33, &n) !=
            1 ||
        n != 33)
      throw std::runtime_error("public key");
  }

  const base::Bytes& publicKey() const { return publicKey_; }
  std::string keyBase64() const { return base::toBase64(publicKey_); }
  std::string keyHex() const { return base::toHex(publicKey_); }
  std::string id() const { return crypto::nameOf(publicKey_); }

  base::Bytes sign(base::ByteView message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, key_.get());
    EVP_DigestSign(md.get(), nullptr, &length, message.data(), message.size());
    base::Bytes der(length);
    EVP_DigestSign(md.get(), der.data(), &length, message.data(), message.size());
    const unsigned char* p = der.data();
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(
        d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length)), ECDSA_SIG_free);
    base::Bytes raw(64);
    BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), raw.data(), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), raw.data() + 32, 32);
    return raw;
  }
  std::string signBase64(base::ByteView message) const { return base::toBase64(sign(message)); }
  std::string signHex(base::ByteView message) const { return base::toHex(sign(message)); }

 private:
  std::shared_ptr<EVP_PKEY> key_;
  base::Bytes publicKey_;
};

}  // namespace relay::testing
