#pragma once

#include <string_view>

// Fixed texts mixed into every seal, key derivation and signature of the sealing layer, so that a value made
// for one purpose never opens or verifies for another. Every device and relay must use these exact bytes:
// changing one is a wire break.
namespace net::labels {

// Associated data of the plain seal (nonce, AES-256-GCM ciphertext, tag).
inline constexpr std::string_view plainSeal = "zelkoseal v1";
// Prefix of every named derivation; followed by the purpose name and the byte 0x01.
inline constexpr std::string_view derivePrefix = "zelko-net ";
// HKDF info of the key two accounts share.
inline constexpr std::string_view conversationKey = "zelko-e2e conv keys v1";

// Purpose name of the key two friends' devices pair with, derived from their conversation key.
inline constexpr std::string_view peerPairing = "pair";

// Associated data of a file chunk, followed by the blob id, the chunk index and the last-chunk flag.
inline constexpr std::string_view fileChunk = "zelko-file v1";
// Purpose names of a circle's files space.
inline constexpr std::string_view filesKeyPurpose = "files key";
inline constexpr std::string_view filesRoomPurpose = "files room";
inline constexpr std::string_view filesTokenPurpose = "files token";

// Account keys: HKDF salt, identity info (followed by a counter), bind proof (followed by the address).
inline constexpr std::string_view account = "zelko-account v1";
inline constexpr std::string_view accountIdentity = "zelko identity p256 v1|";
inline constexpr std::string_view accountBind = "zelko-account bind v1|";

// Account backups: HKDF info of the seed-sealed key, associated-data prefix, password verifier info.
inline constexpr std::string_view backupSeal = "zelko backup seal v1";
inline constexpr std::string_view backup = "zelko-account v1|";
inline constexpr std::string_view passwordAuth = "password auth v1";

}  // namespace net::labels
