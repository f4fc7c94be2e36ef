#pragma once

typedef struct evp_md_st EVP_MD;

namespace crypto {

// OpenSSL's SHA-256, looked up in its provider tables once per process. The implicit look-up that
// EVP_sha256() and the one-shot HMAC() make on every call costs more than hashing a short message.
const EVP_MD* sha256Method();

}  // namespace crypto
