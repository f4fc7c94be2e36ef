#include "app/settings/kit/app_colors.h"

#include <mutex>

namespace settings {

namespace {

// Marks a sheet as carrying the settings rules without keeping it alive: the marker is a rule of its own
// that no attribute set matches.
constexpr const char* kMarker = "--settings-css-installed";

bool marked(const vendrel::TokenSheet& sheet) {
  for (const auto& rule : sheet.rules())
    for (const auto& [name, value] : *rule.declarations)
      if (name == kMarker) return true;
  return false;
}

}  // namespace

const std::vector<SectionHue>& sectionHues() {
  static const std::vector<SectionHue> hues = {
      {"blue", "#0a6fe0", "#4ea1ff"},     {"purple", "#9a45c9", "#c77dff"},  {"red", "#dd3a30", "#ff6b61"},
      {"graphite", "#5f6368", "#aeb2b8"}, {"coral", "#c8643f", "#f0906b"},   {"green", "#2a9d4b", "#4cd571"},
      {"yellow", "#b58400", "#ffd43b"},   {"grey", "#7c7c82", "#a1a1a8"},    {"brown", "#93724e", "#c7a57f"},
      {"mint", "#1f9e8f", "#5fe0cf"},     {"amber", "#c27c00", "#ffb84d"},   {"indigo", "#4f5bd5", "#8c95ff"},
      {"orange", "#d9600d", "#ff9a4d"},   {"cyan", "#0a86a8", "#4cc9f0"},    {"lime", "#5a8a00", "#a3d93f"},
      {"rose", "#d6336c", "#ff7aa8"},     {"magenta", "#b5279f", "#f07ae0"}, {"slate", "#4a5a70", "#8fa3bf"},
  };
  return hues;
}

vendrel::Color AppColors::hueSwatch(const vendrel::Tokens& t, const std::string& name) {
  for (const auto& hue : sectionHues())
    if (name == hue.name) {
      auto theme = t.attrs().find("theme");
      bool dark = theme != t.attrs().end() && theme->second == "dark";
      return t.colorOf(dark ? hue.dark : hue.light);
    }
  return t.color("app-ink");
}

const std::string& settingsSheetText() {
  static const std::string text = [] {
    std::string s =
        "/* The settings screens: the ground of sheets, the search pill and the side list's width. */\n"
        ".settingsScreen { --sheet-ground: var(--vendrel-bg); --settings-find-pill: 2.4rem; }\n"
        ".settingsScreen[data-layout='split'] { --settings-side: 20rem; }\n"
        "/* A segmented control's track is paper-2 on the page, the card's own ground: on a card it moves "
        "on. */\n"
        ".settingsScreen__group, .setk__card { --vendrel-segment-track: var(--app-paper-3); }\n"
        "/* Section hues: deeper on the light page, brighter on the dark one. */\n";
    for (const auto& hue : sectionHues())
      s += std::string("[data-hue='") + hue.name + "'] { --hue: " + hue.light + "; --hue-dark: " + hue.dark +
           "; }\n";
    s += ":root[data-theme='dark'] [data-hue] { --hue: var(--hue-dark); }\n";
    s += std::string("[data-settings-never='installed'] { ") + kMarker + ": 1; }\n";
    return s;
  }();
  return text;
}

void appendTokenRules(vendrel::TokenSheet& sheet, const std::vector<vendrel::TokenRule>& rules) {
  sheet.append(rules);
}

void installSettingsStyles(vendrel::TokenSheet& sheet) {
  if (marked(sheet)) return;
  auto parsed = vendrel::TokenSheet::parse(settingsSheetText());
  appendTokenRules(sheet, parsed.rules());
}

}  // namespace settings
