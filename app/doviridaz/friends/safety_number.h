#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace core {
class AppState;
}

namespace doviridaz {

enum class SafetyScan { same, other, notOne };

// The 60 digits two friends compare to make sure nobody sits between them: one half of 30 digits per
// account, the half that sorts first first, so both devices show the same number.
class SafetyNumber {
 public:
  // None when either key cannot be read.
  static std::optional<std::string> of(std::string_view ownId, std::string_view ownKey,
                                       std::string_view friendId, std::string_view friendKey);
  // A key as 66 hex digits ("02"/"03" first) or as base64 of the 33-byte compressed point.
  static std::optional<base::Bytes> keyBytes(std::string_view key);
  // Throws std::invalid_argument "not an identity key" for a key that cannot be read.
  static std::string half(std::string_view id, std::string_view key);
  static std::string code(std::string_view number);
  static std::vector<std::string> groups(std::string_view number);
  static SafetyScan compare(std::string_view scanned, std::string_view number);

  // Marks hold the friend's key text at the time of marking; a changed key no longer counts as verified.
  static bool verified(const core::AppState& settings, std::string_view id, std::string_view key);
  static void setVerified(core::AppState& settings, std::string_view id, std::string_view key, bool on);
  static std::map<std::string, std::string> verifiedMarks(const core::AppState& settings);
};

}  // namespace doviridaz
