#pragma once

// Fixed texts that the app shares with programs outside it: the API link's derivation labels (the calling
// program uses the same five), and the abuse report's signing and wrapping labels (the reviewers use the
// same two). Changing any of them breaks those peers.

namespace services::labels {

inline constexpr const char* kApiPrefix = "zelkoapi1:";
inline constexpr const char* kApiSalt = "zelko-api v1";
inline constexpr const char* kApiFrameAad = "zelko-frame1";
inline constexpr const char* kApiChannelInfo = "api channel";
inline constexpr const char* kApiTokenInfo = "api token";
inline constexpr const char* kApiKeyInfo = "api key";

inline constexpr const char* kReportSigning = "zelko-abuse-report v1";
inline constexpr const char* kReportWrap = "abuse wrap key v1";

}  // namespace services::labels
