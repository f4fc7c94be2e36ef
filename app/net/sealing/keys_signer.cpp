#include "app/net/sealing/keys_signer.h"

#include "app/net/sealing/net_crypto.h"

namespace net {

base::Bytes KeysSigner::sign(base::ByteView message) const {
  return NetCrypto::sign(keys_, message);
}

}  // namespace net
