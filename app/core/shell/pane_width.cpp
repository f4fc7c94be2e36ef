#include "app/core/shell/pane_width.h"

#include <cmath>
#include <cstdlib>

#include "app/core/state/app_state.h"

namespace core {

std::optional<double> PaneWidth::of(const AppState& state, const std::string& pane) {
  std::string text = state.choice("pane_width_" + pane, "");
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

void PaneWidth::keep(AppState& state, const std::string& pane, std::optional<double> width) {
  std::string text;
  if (width) text = std::to_string(static_cast<long long>(std::llround(*width)));
  state.set("pane_width_" + pane, text);
}

}  // namespace core
