#include "crypto/sha256.h"

#include <openssl/evp.h>

#include <new>

namespace crypto {

base::Bytes sha256(base::ByteView bytes) {
  base::Bytes digest(32);
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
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
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1)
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
