#pragma once

#include <string>
#include <vector>

#include "vendrel/src/tokens/token_sheet.h"
#include "vendrel/src/tokens/tokens.h"

namespace settings {

// The app's meaningful colours: each asks the look for an "--app-" property first and falls back to a
// built-in colour, so looks and custom CSS recolour them without code.
struct AppColors {
  static vendrel::Color danger(const vendrel::Tokens& t) { return t.colorOf("var(--app-danger, #dd3a30)"); }
  static vendrel::Color warn(const vendrel::Tokens& t) { return t.colorOf("var(--app-warn, #c27c00)"); }
  static vendrel::Color info(const vendrel::Tokens& t) { return t.colorOf("var(--app-info, #4f5bd5)"); }
  static vendrel::Color online(const vendrel::Tokens& t) { return t.colorOf("var(--app-online, #2fb35a)"); }
  static vendrel::Color pinned(const vendrel::Tokens& t) { return t.colorOf("var(--app-pinned, #d38b00)"); }
  static vendrel::Color chosen(const vendrel::Tokens& t) { return t.colorOf("var(--app-chosen, #4f5bd5)"); }
  static vendrel::Color unread(const vendrel::Tokens& t) { return t.colorOf("var(--app-unread, #4f5bd5)"); }
  static vendrel::Color chosenWash(const vendrel::Tokens& t) {
    return t.colorOf("color-mix(in srgb, var(--app-chosen, #4f5bd5) 22%, transparent)");
  }
  static vendrel::Color failedGround(const vendrel::Tokens& t) {
    return t.colorOf("color-mix(in srgb, var(--app-danger, #dd3a30) 18%, var(--app-paper-2))");
  }
  static vendrel::Color textSelection(const vendrel::Tokens& t) {
    return t.colorOf("var(--app-text-selection, color-mix(in srgb, #4f5bd5 40%, transparent))");
  }
  static vendrel::Color sheetScrim(const vendrel::Tokens& t) {
    return t.colorOf("var(--app-sheet-scrim, #00000066)");
  }
  static vendrel::Color menuScrim(const vendrel::Tokens& t) {
    return t.colorOf("var(--app-menu-scrim, #00000073)");
  }

  // One of the eighteen section hues by name; an unknown name gives "app-ink".
  static vendrel::Color hueSwatch(const vendrel::Tokens& t, const std::string& name);
};

struct SectionHue {
  const char* name;
  const char* light;
  const char* dark;
};
const std::vector<SectionHue>& sectionHues();

// The settings screens' own token rules (section hues, card tracks, layout lengths).
const std::string& settingsSheetText();
// Adds the settings rules once per sheet; a sheet that already has them is left alone.
void installSettingsStyles(vendrel::TokenSheet& sheet);
// Adds parsed rules after a sheet's own and sorts the sheet again by weight and place.
void appendTokenRules(vendrel::TokenSheet& sheet, const std::vector<vendrel::TokenRule>& rules);

}  // namespace settings
