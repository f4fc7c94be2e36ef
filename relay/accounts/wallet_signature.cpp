#include "relay/accounts/wallet_signature.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <array>

#include "base/bytes.h"
#include "crypto/keccak.h"

namespace relay {

namespace {

// Keccak-256 with Keccak's own padding, as wallets hash.
base::Bytes keccak256(base::ByteView bytes) {
  crypto::Keccak sponge(crypto::Keccak::kSha3_256Rate, 0x01);
  sponge.absorb(bytes);
  return sponge.read(32);
}

const secp256k1_context* context() {
  static const secp256k1_context* made = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
  return made;
}

}  // namespace

std::string walletAddressOf(const unsigned char* uncompressed65) {
  const base::Bytes hash = keccak256(base::ByteView(uncompressed65 + 1, 64));
  return "0x" + base::toHex(base::ByteView(hash).subspan(12));
}

std::optional<std::string> walletSigner(std::string_view message, std::string_view signatureHex) {
  if (signatureHex.size() != 130) return std::nullopt;
  const auto signature = base::fromHex(signatureHex);
  if (!signature || signature->size() != 65) return std::nullopt;
  const int v = (*signature)[64];
  if (v != 27 && v != 28) return std::nullopt;
  const std::string prefix =
      "\x19"
      "Ethereum Signed Message:\n" +
      std::to_string(message.size());
  const base::Bytes hash = keccak256(base::concat({base::bytesOf(prefix), base::bytesOf(message)}));

  secp256k1_ecdsa_recoverable_signature recoverable;
  if (!secp256k1_ecdsa_recoverable_signature_parse_compact(context(), &recoverable, signature->data(),
                                                           v - 27))
    return std::nullopt;
  // Only the low-s form counts, so one request has one signature and cannot be replayed in the other form.
  secp256k1_ecdsa_signature plain;
  secp256k1_ecdsa_recoverable_signature_convert(context(), &plain, &recoverable);
  if (secp256k1_ecdsa_signature_normalize(context(), nullptr, &plain)) return std::nullopt;
  secp256k1_pubkey key;
  if (!secp256k1_ecdsa_recover(context(), &key, &recoverable, hash.data())) return std::nullopt;
  std::array<unsigned char, 65> out{};
  std::size_t length = out.size();
  secp256k1_ec_pubkey_serialize(context(), out.data(), &length, &key, SECP256K1_EC_UNCOMPRESSED);
  return walletAddressOf(out.data());
}

}  // namespace relay
