#include "crypto/sha256.h"

#include <openssl/evp.h>

#include <new>

#include "crypto/sha256_method.h"

namespace crypto {

const EVP_MD* sha256Method() {
  // Fetched once and kept for the life of the process; a failed fetch falls back to the implicit one.
  static const EVP_MD* const method = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return fetched != nullptr ? fetched : EVP_sha256();
  }();
  return method;
}

base::Bytes sha256(base::ByteView bytes) {
  base::Bytes digest(32);
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, sha256Method(), nullptr) != 1 ||
      length != 32)
    throw std::bad_alloc();
  return digest;
}

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  bool closed = false;
  ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, sha256Method(), nullptr) != 1)
    throw std::bad_alloc();
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::add(base::ByteView bytes) {
  if (!state_ || state_->closed) throw HashClosed();
  if (!bytes.empty() && EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1)
    throw std::bad_alloc();
}

base::Bytes Sha256::close() {
  if (!state_ || state_->closed) throw HashClosed();
  state_->closed = true;
  base::Bytes digest(32);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != 32)
    throw std::bad_alloc();
  return digest;
}

}  // namespace crypto
