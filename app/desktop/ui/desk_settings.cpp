#include "app/desktop/ui/desk_settings.h"

#include "app/core/shell/docs_link.h"
#include "app/core/state/changelog.h"
#include "app/desktop/ui/launch_splash.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "vendrel/src/components/ui_types.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

namespace {

std::shared_ptr<settings::SettingRow> row(const std::string& icon, const std::string& title,
                                          const std::string& detail) {
  auto made = make<settings::SettingRow>(title);
  made->icon = settings::settingsIcon(icon);
  made->detail = detail;
  return made;
}

ui::Children aboutPane(ui::BuildContext&, settings::SettingsModel&) {
  ui::Children rows;
  auto version = make<settings::SettingRow>("Version");
  version->icon = appMark(18);
  version->value = std::string(core::kAppVersion);
  rows.push_back(version);
  if (auto docs = core::docsAddress()) {
    auto help = row("book-open", "Help and docs", "How everything works, step by step, at " + *docs + ".");
    help->onPress = [] { core::openDocs(); };
    rows.push_back(help);
  }
  rows.push_back(
      row("smartphone", "Your phone sends and receives",
          "This computer shows what your phone has and sends through it, sealed between the two. A "
          "relay, where one is used, only ever carries sealed data."));
  rows.push_back(row("lock", "What this computer keeps",
                     "The pairing, your choices here, and the conversations you have read, sealed with the "
                     "pairing's key so nothing else on it can read them. Settings › Kept on this computer "
                     "clears them."));
  return {make<settings::PaneSection>("Corvel for Linux", std::move(rows))};
}

}  // namespace

settings::SettingsSection DeskSettings::about() {
  settings::SettingsSection section;
  section.id = "mac-about";
  section.title = "About";
  section.icon = "info";
  section.hue = "graphite";
  section.group = "app";
  section.where = settings::SettingsWhere::computer;
  section.summary = [](settings::SettingsModel&) -> std::optional<std::string> {
    return "Corvel for Linux " + std::string(core::kAppVersion);
  };
  section.pane = aboutPane;
  return section;
}

std::vector<settings::SettingsSection> DeskSettings::first() const {
  return {};
}

std::vector<settings::SettingsSection> DeskSettings::after() const {
  return {about()};
}

}  // namespace desktop
