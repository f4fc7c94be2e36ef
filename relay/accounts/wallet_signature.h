#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace relay {

// The wallet-style signatures that account requests carry: a secp256k1 signature over the personal-message
// hash of the text, 65 bytes (r, s, then 27 or 28) in lowercase hex. Gives the lower-case "0x" address of
// the key that signed, or nullopt for anything malformed, a high s or a signature no key made.
std::optional<std::string> walletSigner(std::string_view message, std::string_view signatureHex);

// The lower-case "0x" address of a 65-byte uncompressed secp256k1 public key.
std::string walletAddressOf(const unsigned char* uncompressed65);

}  // namespace relay
