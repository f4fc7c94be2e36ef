#pragma once

#include <string>

#include "app/net/sealing/net_keys.h"

namespace net {

// Signs with a P-256 pair held in memory: the local form of the transport's signing port.
class KeysSigner {
 public:
  explicit KeysSigner(NetKeys keys) : keys_(std::move(keys)) {}

  const NetKeys& keys() const { return keys_; }
  std::string id() const { return keys_.id(); }
  const base::Bytes& publicKey() const { return keys_.publicKey(); }
  // NetCrypto::sign with the held pair.
  base::Bytes sign(base::ByteView message) const;

 private:
  NetKeys keys_;
};

}  // namespace net
