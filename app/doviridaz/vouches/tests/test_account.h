#pragma once

#include <string>

#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"
#include "base/task.h"
#include "crypto/p256.h"

namespace doviridaz::testing {

// A real P-256 account for signing and checking vouches in tests.
struct TestAccount {
  base::Bytes scalar;
  base::Bytes publicKey;
  std::string id;
  std::string key;

  static TestAccount make() {
    TestAccount account;
    account.scalar = crypto::p256::randomScalar();
    account.publicKey = crypto::p256::publicKeyOf(account.scalar);
    account.id = net::NetCrypto::idOf(account.publicKey);
    account.key = base::toBase64(account.publicKey);
    return account;
  }
  base::Bytes sign(const base::Bytes& message) const { return crypto::p256::sign(scalar, message); }
};

inline base::Task<base::Bytes> signWith(base::Bytes scalar, base::Bytes message) {
  co_return crypto::p256::sign(scalar, message);
}

}  // namespace doviridaz::testing
