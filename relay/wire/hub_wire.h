#pragma once

// Labels and byte layouts that the app and the relay must produce identically. Both sides include this
// header; changing a value here is a wire break with every installed peer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"

namespace relay::wire {

// Hub sign-in statements: label, then (v2 only) a sized lower-case host, then the 32 challenge bytes.
inline constexpr std::string_view kHubSignInV1 = "zelko-hub v1 ";
inline constexpr std::string_view kHubSignInV2 = "zelko-hub v2 ";
// Pass phrase: PBKDF2 salt prefix, and (with a blank added) the start of the proof.
inline constexpr std::string_view kPassLabel = "zelko-hub pass v1";
inline constexpr std::string_view kPassTagWord = "ptag1";
// Room names of owned rooms.
inline constexpr std::string_view kReadOnlyRoom = "zelko-ro|";
inline constexpr std::string_view kAdminsOnlyRoom = "zelko-adm|";
// Owner-signed admin grants of rooms and circles.
inline constexpr std::string_view kAdminGrant = "zelko-adm grant v1|";
inline constexpr std::string_view kAdminGrantSet = "zelko-adm grants v1|";
// Signed home records and identity moves.
inline constexpr std::string_view kHomeRecord = "zelko-home v1\n";
inline constexpr std::string_view kMoveStatement = "zelko-move v1\n";
// Relay statements between relays and towards clients.
inline constexpr std::string_view kRelayReached = "zelko-fed reach v1 ";
inline constexpr std::string_view kRelayDial = "zelko-fed dial v1 ";
inline constexpr std::string_view kRelayAnswer = "zelko-ans v1 ";
// Held-store segment files.
inline constexpr std::string_view kHeldMagic = "ZKHELD01";

// The first sign-in statement: label then the raw challenge.
base::Bytes signedV1(base::ByteView challenge);
// The newer sign-in statement. The host is used as given (the hub lower-cases it first); its UTF-8
// bytes are cut at 255 and preceded by their length.
base::Bytes signedV2(std::string_view host, base::ByteView challenge);

// A home record's JSON, keys in the order both sides sign and compare: v, a, k, h, n, t, s.
struct HomeRecordFields {
  std::string account;                 // 32 lower-case hex
  base::Bytes key;                     // 33-byte compressed P-256 key
  std::vector<std::string> addresses;  // relay address texts, preferred first
  std::uint32_t serial = 0;
  std::int64_t time = 0;  // ms since the epoch
  base::Bytes signature;  // 64 bytes r || s
};
base::OrderedJson homeRecordJson(const HomeRecordFields& record);
// Bytes a home record's signature covers; address texts longer than 255 bytes are cut at 255.
base::Bytes homeRecordSignedBytes(std::string_view account, const std::vector<std::string>& addresses,
                                  std::uint32_t serial, std::int64_t time);

// Bytes the old key signs in an identity move; "device" is empty or 32 hex characters.
base::Bytes moveSignedBytes(std::string_view device, std::string_view newId, base::ByteView newKey,
                            std::string_view oldId, base::ByteView oldKey, std::int64_t time);
// The new key countersigns the signed bytes followed by the old key's signature.
base::Bytes moveCountersignedBytes(base::ByteView signedBytes, base::ByteView oldSignature);

// The name of a room that belongs to an owner: the first 16 bytes of SHA-256 over the label (read-only or
// admins-only), the 16 base bytes and the owner's key, as 32 hex characters.
std::string ownedRoomName(std::string_view label, base::ByteView base, base::ByteView owner);

// The owner's statement that one id is an admin of its circle or room.
base::Bytes adminGrantMessage(std::string_view ownerKeyHex, std::string_view id);

// A username as it is compared and asked about: trimmed, lower case, leading "@" removed.
std::string tidyHandle(std::string_view name);

}  // namespace relay::wire
