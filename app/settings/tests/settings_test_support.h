#pragma once

// A themed root for the settings tests: the app's own sheets with the settings rules, in light or dark,
// or in the dial-up chrome.

#include <memory>

#include "app/looks/accent_sheets.h"
#include "app/settings/kit/app_colors.h"
#include "engine/ui/harness.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace settings::testing {

inline std::shared_ptr<const vendrel::TokenSheet> settingsSheet() {
  static auto sheets =
      looks::AccentSheets::load([](vendrel::TokenSheet& sheet) { installSettingsStyles(sheet); });
  return sheets->base();
}

inline engine::ui::Child themed(engine::ui::Child child, bool dark = false) {
  static auto typography = std::make_shared<const vendrel::VendrelTypography>();
  vendrel::installPangoFaceMeasurer();
  return std::make_shared<vendrel::VendrelTheme>(
      std::nullopt, settingsSheet(),
      vendrel::Attrs{{"platform", "desktop"}, {"theme", dark ? "dark" : "light"}}, typography,
      std::move(child));
}

// The same in the dial-up chrome: its bevel turned on over the app's sheets, on the desktop in light.
inline engine::ui::Child bevelled(engine::ui::Child child) {
  static auto sheet = [] {
    auto out = std::make_shared<vendrel::TokenSheet>(*settingsSheet());
    out->append(vendrel::TokenSheet::parse(":root { --app-chrome-style: bevel; }").rules());
    return std::shared_ptr<const vendrel::TokenSheet>(out);
  }();
  static auto typography = std::make_shared<const vendrel::VendrelTypography>();
  vendrel::installPangoFaceMeasurer();
  return std::make_shared<vendrel::VendrelTheme>(std::nullopt, sheet,
                                                 vendrel::Attrs{{"platform", "desktop"}, {"theme", "light"}},
                                                 typography, std::move(child));
}

}  // namespace settings::testing
