#pragma once

// Requests as an account-keeping device makes them: bodies signed with the wallet key, a backup sealed
// under password parameters, the network identity's bind proof.

#include <string>

#include "base/json.h"
#include "relay/accounts/tests/wallet_test_key.h"
#include "relay/hub/hub_crypto.h"
#include "relay/hub/tests/test_keys.h"

namespace relay::testing {

inline base::Json signedRequest(const std::string& dir, const std::string& op, const WalletKey& wallet,
                                const std::string& by, std::int64_t at,
                                const base::OrderedJson& extra = base::OrderedJson::object()) {
  base::OrderedJson body;
  body["op"] = op;
  body["a"] = wallet.address();
  body["by"] = by;
  body["at"] = at;
  for (const auto& [k, v] : extra.items())
    body[k] = v;
  const std::string text = base::compact(body);
  return base::Json{{"dir", dir}, {"body", text}, {"sig", wallet.signHex(text)}};
}

inline std::string sealedWithPassword(const std::string& c = "c2VhbGVk") {
  return base::compact(base::OrderedJson{{"v", 1},
                                         {"k", "argon2id"},
                                         {"m", 65536},
                                         {"t", 3},
                                         {"p", 1},
                                         {"s", "AAECAwQFBgcICQoLDA0ODw=="},
                                         {"c", c}});
}

// The authenticator a device sends and the verifier it put, for one password.
struct PasswordProof {
  std::string auth = std::string(64, 'a');
  std::string pwv() const { return crypto::sha256Hex(base::textOf(*base::fromHex(auth))); }
};

inline base::OrderedJson putFields(const WalletKey& wallet, const TestKey& identity, const std::string& pw,
                                   const PasswordProof& proof = {}) {
  std::string lower = wallet.address();
  return base::OrderedJson{{"id", identity.id()},
                           {"key", identity.keyBase64()},
                           {"bind", identity.signBase64(base::bytesOf("zelko-account bind v1|" + lower))},
                           {"pw", pw},
                           {"pwv", proof.pwv()},
                           {"seed", "{\"v\":1,\"k\":\"seed\",\"c\":\"c2VlZA==\"}"}};
}

}  // namespace relay::testing
