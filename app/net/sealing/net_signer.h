#pragma once

#include <string>

#include "base/bytes.h"
#include "base/task.h"

namespace net {

// The signing port of an account or device: a local key pair, or a phone that holds the keys and answers
// later.
class NetSigner {
 public:
  virtual ~NetSigner() = default;
  // The account id of the public key, 32 hex characters.
  virtual std::string id() const = 0;
  // 33-byte compressed P-256 key.
  virtual base::Bytes publicKey() const = 0;
  // The 64-byte deterministic ECDSA P-256/SHA-256 signature, r then s; fails when the identity cannot sign.
  virtual base::Task<base::Bytes> sign(base::Bytes message) = 0;
};

}  // namespace net
