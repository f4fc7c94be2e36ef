#include "app/core/state/look.h"

#include <array>

#include "app/core/state/app_state.h"

namespace core {
namespace {

constexpr std::array<LookInfo, 4> kLooks = {{
    {"zelko", "zelko", "white"},
    {"mist", "zelko", "zelko"},
    {"lamplight", "zelko", "orange"},
    {"sharp", "sharp", "zelko"},
}};

constexpr std::array<std::string_view, 3> kRetired = {"phosphor", "dialup", "runestone"};

}  // namespace

std::string Look::of(const AppState& settings) {
  return settings.choice("look", kDefault);
}

const LookInfo& Look::info(std::string_view name) {
  for (const LookInfo& look : kLooks)
    if (look.name == name) return look;
  return kLooks.front();
}

std::string Look::packPref(std::string_view look) {
  return "look_pack_" + std::string(look);
}

void Look::settle(AppState& settings) {
  const std::string current = of(settings);
  bool retired = false;
  for (std::string_view name : kRetired)
    retired = retired || current == name;
  if (!retired) return;
  settings.set("theme_bubble", "white");
  settings.set("look", std::string(kDefault));
  // A custom theme brings its own bubble colour; only the look's one is given back.
  if (settings.bubble() == "theme" && settings.choice("custom_theme", "").empty())
    settings.set("bubble", settings.choice("bubble_before_look", "white"));
}

}  // namespace core
