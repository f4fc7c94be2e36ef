#pragma once

// A secp256k1 wallet key for tests, signing personal messages with libsecp256k1 directly, so the relay's
// reading of signatures is checked against the library's own signing.

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <array>
#include <string>

#include "base/bytes.h"
#include "crypto/keccak.h"
#include "crypto/random.h"
#include "relay/accounts/wallet_signature.h"

namespace relay::testing {

class WalletKey {
 public:
  WalletKey() {
    do {
      secret_ = ::crypto::randomBytes(32);
    } while (!secp256k1_ec_seckey_verify(context(), secret_.data()));
  }
  explicit WalletKey(base::Bytes secret) : secret_(std::move(secret)) {}

  std::string address() const {
    secp256k1_pubkey key;
    if (!secp256k1_ec_pubkey_create(context(), &key, secret_.data())) return {};
    std::array<unsigned char, 65> out{};
    std::size_t length = out.size();
    secp256k1_ec_pubkey_serialize(context(), out.data(), &length, &key, SECP256K1_EC_UNCOMPRESSED);
    return walletAddressOf(out.data());
  }

  std::string signHex(const std::string& message) const {
    const std::string prefix =
        "\x19"
        "Ethereum Signed Message:\n" +
        std::to_string(message.size());
    ::crypto::Keccak sponge(::crypto::Keccak::kSha3_256Rate, 0x01);
    sponge.absorb(base::bytesOf(prefix + message));
    const base::Bytes hash = sponge.read(32);
    secp256k1_ecdsa_recoverable_signature signature;
    if (!secp256k1_ecdsa_sign_recoverable(context(), &signature, hash.data(), secret_.data(), nullptr,
                                          nullptr))
      return {};
    base::Bytes out(65);
    int id = 0;
    secp256k1_ecdsa_recoverable_signature_serialize_compact(context(), out.data(), &id, &signature);
    out[64] = static_cast<std::uint8_t>(27 + id);
    return base::toHex(out);
  }

 private:
  static const secp256k1_context* context() {
    static const secp256k1_context* made = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    return made;
  }
  base::Bytes secret_;
};

}  // namespace relay::testing
