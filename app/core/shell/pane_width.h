#pragma once

#include <optional>
#include <string>

namespace core {

class AppState;

// The width the user gave a pane ("list", "members", "plugins", "call_chat"), kept in the preference
// "pane_width_" + name as whole logical pixels; the empty text means the default.
struct PaneWidth {
  static std::optional<double> of(const AppState& state, const std::string& pane);
  static void keep(AppState& state, const std::string& pane, std::optional<double> width);
};

}  // namespace core
