#include "crypto/fast_gcm.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace crypto {
namespace {

constexpr const char* kNonceSentence = "a 96-bit nonce";
constexpr const char* kOutSentence = "an output buffer of the sealed or opened size";
// EVP counts lengths in int; longer inputs go through in steps of this size.
constexpr std::size_t kStep = std::size_t{1} << 30;

const EVP_CIPHER* cipherFor(std::size_t keySize) {
  switch (keySize) {
    case 16:
      return EVP_aes_128_gcm();
    case 24:
      return EVP_aes_192_gcm();
    case 32:
      return EVP_aes_256_gcm();
    default:
      throw std::invalid_argument("an AES key of 16, 24 or 32 bytes");
  }
}

// Feeds `in` through the context; `out` null means associated data.
bool update(EVP_CIPHER_CTX* context, std::uint8_t* out, base::ByteView in) {
  std::size_t done = 0;
  while (done < in.size()) {
    const std::size_t step = std::min(kStep, in.size() - done);
    int written = 0;
    if (EVP_CipherUpdate(context, out ? out + done : nullptr, &written, in.data() + done,
                         static_cast<int>(step)) != 1)
      return false;
    done += step;
  }
  return true;
}

}  // namespace

FastGcm::FastGcm(base::ByteView key) : context_(nullptr) {
  const EVP_CIPHER* cipher = cipherFor(key.size());
  context_ = EVP_CIPHER_CTX_new();
  if (!context_ || EVP_CipherInit_ex2(context_, cipher, key.data(), nullptr, 1, nullptr) != 1) {
    EVP_CIPHER_CTX_free(context_);
    throw std::runtime_error("the AES-GCM engine did not start");
  }
}

FastGcm::~FastGcm() {
  EVP_CIPHER_CTX_free(context_);
}

base::Bytes FastGcm::seal(base::ByteView nonce, base::ByteView associatedData, base::ByteView plain) {
  base::Bytes out(plain.size() + tagSize);
  sealInto(nonce, associatedData, plain, out);
  return out;
}

std::optional<base::Bytes> FastGcm::open(base::ByteView nonce, base::ByteView associatedData,
                                         base::ByteView sealed) {
  if (nonce.size() != nonceSize) throw std::invalid_argument(kNonceSentence);
  if (sealed.size() < tagSize) return std::nullopt;
  base::Bytes out(sealed.size() - tagSize);
  if (!openInto(nonce, associatedData, sealed, out)) return std::nullopt;
  return out;
}

void FastGcm::sealInto(base::ByteView nonce, base::ByteView associatedData, base::ByteView plain,
                       std::span<std::uint8_t> out) {
  if (nonce.size() != nonceSize) throw std::invalid_argument(kNonceSentence);
  if (out.size() != plain.size() + tagSize) throw std::invalid_argument(kOutSentence);
  int tail = 0;
  if (EVP_CipherInit_ex2(context_, nullptr, nullptr, nonce.data(), 1, nullptr) != 1 ||
      !update(context_, nullptr, associatedData) || !update(context_, out.data(), plain) ||
      EVP_CipherFinal_ex(context_, out.data() + plain.size(), &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(context_, EVP_CTRL_GCM_GET_TAG, tagSize, out.data() + plain.size()) != 1) {
    base::wipe(out.data(), out.size());
    throw std::runtime_error("AES-GCM sealing failed");
  }
}

bool FastGcm::openInto(base::ByteView nonce, base::ByteView associatedData, base::ByteView sealed,
                       std::span<std::uint8_t> out) {
  if (nonce.size() != nonceSize) throw std::invalid_argument(kNonceSentence);
  if (sealed.size() < tagSize) {
    base::wipe(out.data(), out.size());
    return false;
  }
  const std::size_t length = sealed.size() - tagSize;
  if (out.size() != length) throw std::invalid_argument(kOutSentence);
  // The tag is read before the body is opened, as opening in place overwrites the bytes before it.
  std::uint8_t tag[tagSize];
  std::copy(sealed.begin() + length, sealed.end(), tag);
  int tail = 0;
  // The tag check in the final step compares all 16 bytes without an early exit; the plain bytes stand only
  // when it passes, and are wiped otherwise.
  const bool good = EVP_CipherInit_ex2(context_, nullptr, nullptr, nonce.data(), 0, nullptr) == 1 &&
                    update(context_, nullptr, associatedData) &&
                    update(context_, out.data(), sealed.first(length)) &&
                    EVP_CIPHER_CTX_ctrl(context_, EVP_CTRL_GCM_SET_TAG, tagSize, tag) == 1 &&
                    EVP_CipherFinal_ex(context_, out.data() + length, &tail) == 1;
  if (!good) base::wipe(out.data(), out.size());
  return good;
}

}  // namespace crypto
