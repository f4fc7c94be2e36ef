#include "app/settings/section_table.h"

#include "app/looks/sounds.h"
#include "app/settings/lock/app_lock_pane.h"
#include "app/settings/panes/sounds_effects_panes.h"

namespace settings {

namespace {

SettingsSection effectsSection() {
  SettingsSection s;
  s.id = "effects";
  s.title = "Effects";
  s.icon = "sparkles";
  s.hue = "magenta";
  s.group = "look";
  s.pane = effectsPane;
  s.summary = [](SettingsModel& model) -> std::optional<std::string> {
    return model.state().flag("effects", true) ? "On · 20 effects" : "Off";
  };
  return s;
}

SettingsSection soundsSection() {
  SettingsSection s;
  s.id = "sounds";
  s.title = "Sounds";
  s.icon = "audio-lines";
  s.hue = "mint";
  s.group = "look";
  s.pane = soundsPane;
  s.shows = [](SettingsModel&) -> std::optional<bool> { return true; };
  s.summary = [](SettingsModel&) -> std::optional<std::string> {
    auto& sounds = looks::Sounds::instance();
    if (!sounds.on()) return "Off";
    return "On · " + std::to_string(sounds.quiet()) + "%";
  };
  return s;
}

}  // namespace

std::vector<SettingsSection> ownSections() {
  // Group "look" ("Appearance") holds, of its members, those built so far.
  std::vector<SettingsSection> members = {effectsSection(), soundsSection()};
  std::vector<SettingsSection> placed;
  for (const auto& m : members)
    placed.push_back(m.within("look", false));
  std::vector<SettingsSection> out;
  out.push_back(settingsFolded("me", "indigo", "sun-moon", "look", "Appearance", placed));
  for (auto& p : placed)
    out.push_back(p);
  out.push_back(appLockSection());
  return out;
}

std::vector<SettingsSection> settingsSections(SettingsModel& model) {
  return SettingsSources::around(ownSections(), model.onPhone());
}

std::string thousands(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (count && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace settings
