#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "base/bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace crypto {

// AES-GCM with 96-bit nonces and full 16-byte tags; the one AES-GCM of the app. Bound to one key for its
// life; one object serves one seal or open at a time.
class FastGcm {
 public:
  // Takes a 16-, 24- or 32-byte key; any other length throws std::invalid_argument.
  explicit FastGcm(base::ByteView key);
  ~FastGcm();
  FastGcm(const FastGcm&) = delete;
  FastGcm& operator=(const FastGcm&) = delete;

  // Ciphertext followed by the 16-byte tag. A nonce that is not 12 bytes throws "a 96-bit nonce".
  base::Bytes seal(base::ByteView nonce, base::ByteView associatedData, base::ByteView plain);
  // The plain bytes, or nullopt when the input is shorter than 16 bytes or the tag does not match.
  std::optional<base::Bytes> open(base::ByteView nonce, base::ByteView associatedData, base::ByteView sealed);

  // The same into a buffer the caller owns (and may reuse), so large bodies skip a fresh, zero-filled
  // allocation. `out` must be exactly plain.size() + tagSize (seal) or sealed.size() - tagSize (open) bytes,
  // else std::invalid_argument; it may be the input itself but must not overlap it otherwise. openInto
  // answers false and wipes `out` when the input is shorter than a tag or the tag does not match.
  void sealInto(base::ByteView nonce, base::ByteView associatedData, base::ByteView plain,
                std::span<std::uint8_t> out);
  bool openInto(base::ByteView nonce, base::ByteView associatedData, base::ByteView sealed,
                std::span<std::uint8_t> out);

  static constexpr std::size_t nonceSize = 12;
  static constexpr std::size_t tagSize = 16;

 private:
  EVP_CIPHER_CTX* context_;
};

}  // namespace crypto
