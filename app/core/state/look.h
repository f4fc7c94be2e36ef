#pragma once

#include <string>
#include <string_view>

namespace core {

class AppState;

// One of the app's looks: a base look or a variant of one, with the colour name its bubbles take.
struct LookInfo {
  std::string_view name;
  std::string_view base;
  std::string_view bubble;
};

class Look {
 public:
  Look() = delete;
  static constexpr std::string_view kDefault = "zelko";

  // The look the settings name (the default when they name none).
  static std::string of(const AppState& settings);
  // The look of that name; the default look's entry for a name that is not a look.
  static const LookInfo& info(std::string_view name);
  // The settings key that remembers which variant of a base look was chosen last.
  static std::string packPref(std::string_view look);
  // Moves a look that is no longer offered back to the default look.
  static void settle(AppState& settings);
};

}  // namespace core
