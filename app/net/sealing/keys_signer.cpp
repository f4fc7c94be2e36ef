#include "app/net/sealing/keys_signer.h"

#include "app/net/sealing/net_crypto.h"

namespace net {

base::Task<base::Bytes> KeysSigner::sign(base::Bytes message) {
  co_return signNow(message);
}

base::Bytes KeysSigner::signNow(base::ByteView message) const {
  return NetCrypto::sign(keys_, message);
}

}  // namespace net
