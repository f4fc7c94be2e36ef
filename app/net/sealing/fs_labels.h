#pragma once

#include <string_view>

// Fixed texts of forward-secret bodies. Every device must use these exact bytes: changing one is a wire
// break.
namespace net::labels {

// HKDF info prefix of a wrap key.
inline constexpr std::string_view fsWrap = "zelko-fs wrap v1";
inline constexpr std::string_view fsWrapPq = "zelko-fs wrap pq1";
// Associated data of a wrap, when sealing and when opening.
inline constexpr std::string_view fsWrapKey = "zelko-fs key v1";
inline constexpr std::string_view fsWrapKeyPq = "zelko-fs key pq1";
// Associated-data prefix of the body, followed by from, to and the whole head.
inline constexpr std::string_view fsBody = "zelko-fs v1";
inline constexpr std::string_view fsBodyPq = "zelko-fs pq1";

}  // namespace net::labels
