#pragma once

#include <string_view>

namespace doviridaz {

// The head of every vouch's signed bytes, before its line feed. Every device that checks a vouch uses
// these bytes; changing them would make every vouch ever given stop checking.
inline constexpr std::string_view kVouchStatement = "zelko-vouch v1";

}  // namespace doviridaz
