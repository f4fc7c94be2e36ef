#pragma once

#include <string>

#include "app/net/sealing/net_keys.h"
#include "app/net/sealing/net_signer.h"

namespace net {

// Signs with a P-256 pair held in memory.
class KeysSigner : public NetSigner {
 public:
  explicit KeysSigner(NetKeys keys) : keys_(std::move(keys)) {}

  const NetKeys& keys() const { return keys_; }
  std::string id() const override { return keys_.id(); }
  base::Bytes publicKey() const override { return keys_.publicKey(); }
  // Completes at once with NetCrypto::sign of the held pair.
  base::Task<base::Bytes> sign(base::Bytes message) override;
  // The same, for callers that are not coroutines.
  base::Bytes signNow(base::ByteView message) const;

 private:
  NetKeys keys_;
};

}  // namespace net
