// The application module's entry: the engine calls it once the view exists.

#include <memory>

#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/state/app_entry.h"
#include "app/core/state/app_seen.h"
#include "app/core/state/app_state.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/settings_file.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/core/words/words.h"
#include "app/desktop/launcher_links.h"
#include "app/doviridaz/ui/thread/thread_screen.h"
#include "app/looks/accent_sheets.h"
#include "app/looks/app_state_choices.h"
#include "app/looks/gst_sound_channel.h"
#include "app/looks/sounds.h"
#include "app/people/ui/contacts/contacts_screen.h"
#include "app/people/ui/new_group/new_group.h"
#include "app/settings/kit/app_colors.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "engine/ui/window_host.h"
#include "engine/view.h"

namespace {

using namespace engine::ui;

// What the window shows before its first frame, close to the kit's light background.
constexpr Color kBackground{0.97, 0.97, 0.97, 1};

struct Module {
  std::unique_ptr<WindowHost> host;
  std::unique_ptr<app::LauncherLinks> links;
  std::unique_ptr<core::AppState> settings;
  std::unique_ptr<looks::AppStateChoices> choices;
};

Module* module() {
  // The module lives as long as the process.
  static Module* instance = new Module;
  return instance;
}

// The start-up as far as the app has services: this computer's settings, the interface language that
// follows them, and the root with the first screen.
base::Task<void> startDesktop() {
  Module* m = module();
  m->settings = std::make_unique<core::AppState>(core::Sms::instance(),
                                                 core::SettingsFile::open(core::SettingsFile::defaultPath()));
  co_await m->settings->load();
  co_await core::Words::instance().follow(*m->settings);
  // Interface sounds follow the user's settings and play through GStreamer; without an audio device each
  // sound is skipped.
  m->choices = std::make_unique<looks::AppStateChoices>(*m->settings);
  looks::Sounds::instance().setState(m->choices.get());
  looks::Sounds::instance().setChannel(looks::GstSoundChannel::create());
  core::setOnDesktop(true);
  people::offerContactsToTheShell();
  people::offerNewGroupToTheShell();
  doviridaz::offerThreadToTheShell();
  // The conversation screens draw with the looks' app tokens; until a look screen installs its sheets the
  // root takes the looks' accent sheets for the chosen look.
  if (!core::rootSeams().sheet) {
    static looks::AccentSheets* sheets = looks::AccentSheets::load([](vendrel::TokenSheet& sheet) {
                                           settings::installSettingsStyles(sheet);
                                         }).release();
    core::rootSeams().sheet = [m](const core::AppState&) { return sheets->of(*m->choices); };
  }
  m->host->setApp(
      std::make_shared<core::ZelkoDoviridazApp>(*m->settings, std::make_shared<core::AppShell>()));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zelko_app_main(ZkView* handle, int,
                                                                     const char* const*) {
  engine::View* view = engine::View::fromHandle(handle);
  Module* m = module();
  // What the window shows wherever no frame has been drawn yet, as when it has just grown.
  view->setBackgroundColor(GdkRGBA{kBackground.r, kBackground.g, kBackground.b, kBackground.a});
  m->host = std::make_unique<WindowHost>(*view);
  core::AppSeen::bind(&m->host->root());
  core::Words::bindRoot(&m->host->root());
  m->links = std::make_unique<app::LauncherLinks>(view->moduleMessenger());
  m->links->start();
  core::entrySeams().desktopMain = startDesktop;
  // Failures of the start-up reach the log through the task nobody awaits.
  core::appMain();
  return 0;
}
