#include "app/desktop/start/desktop_main.h"

#include <cstdlib>
#include <exception>

#include "app/core/facade/sms.h"
#include "app/core/state/app_entry.h"
#include "app/core/state/app_state.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/settings_file.h"
#include "app/core/words/words.h"
#include "app/desktop/platform/libsecret_store.h"
#include "app/desktop/standalone/welcome/store_unreadable_notice.h"
#include "app/desktop/start/desk_peer.h"
#include "app/desktop/start/folder_secret_store.h"
#include "app/desktop/store/desk_store.h"
#include "app/desktop/ui/desktop_app.h"
#include "app/desktop/ui/launch_splash.h"
#include "app/looks/accent_sheets.h"
#include "app/looks/app_state_choices.h"
#include "app/settings/kit/app_colors.h"
#include "app/settings/lock/app_lock_gate.h"
#include "base/log.h"
#include "vendrel/src/components/ui_types.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

namespace {

// Services the routine starts that this build does not have yet; each is skipped where the routine
// would start it.
constexpr const char* kAbsent[] = {
    "HTTP overrides through the tunnel",
    "peer-to-peer node",
    "phone link",
    "linked-phone backend",
    "own-device backend",
    "voice playback listener",
    "space history",
    "tunnel for the app",
    "resource packs",
    "logo animation",
    "updates",
    "links from the launcher",
    "game presence",
    "files store",
    "folder sync",
    "shared-in files",
    "space groups",
    "Discord servers",
    "inbox settings",
    "inbox",
    "human check",
    "installed plugins",
    "plugin sync",
    "cookie sync",
};

std::optional<std::string> fromProcess(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

// Everything the routine keeps until the run stops.
struct Kept {
  // The stops of the services started so far, in the order of their starts.
  std::vector<std::function<base::Task<void>()>> stops;
  std::shared_ptr<DeskStarted> started;
  std::unique_ptr<DeskStore> store;
  std::shared_ptr<StandaloneBackend> backend;
  std::unique_ptr<looks::AccentSheets> sheets;
  std::unique_ptr<looks::AppStateChoices> choices;
  std::unique_ptr<SplashNotifier> splash;
};

// The run that is up, if any.
std::shared_ptr<Kept>& running() {
  static auto* kept = new std::shared_ptr<Kept>;
  return *kept;
}

}  // namespace

std::vector<std::string> DeskStartParts::missing() const {
  std::vector<std::string> names(std::begin(kAbsent), std::end(kAbsent));
  if (!standalone) names.emplace_back("standalone backend");
  if (!profile) names.emplace_back("own profile");
  for (auto& name : people.missing())
    if (!peopleOverNet || name != "account") names.push_back(name);
  return names;
}

base::Task<std::shared_ptr<DeskStarted>> desktopMain(DeskStartParts parts) {
  if (!parts.env) parts.env = fromProcess;
  if (!parts.secrets) parts.secrets = desktopSecretStore;
  co_await desktopStop();
  auto kept = std::make_shared<Kept>();
  kept->started = std::make_shared<DeskStarted>();
  DeskStarted& started = *kept->started;
  for (const auto& name : parts.missing())
    base::log::debug("start", "not in this build: " + name);

  // The data folder, and the secrets kept apart per folder.
  const auto dirVariable = parts.env("ZELKO_DESK_DIR");
  const bool ownFolder = dirVariable && !dirVariable->empty();
  started.folder = ownFolder ? std::filesystem::path(*dirVariable) : DeskStore::defaultDir();
  std::shared_ptr<SecretStore> secrets = co_await parts.secrets(started.folder);
  if (ownFolder &&
      std::filesystem::absolute(started.folder) != std::filesystem::absolute(DeskStore::defaultDir()))
    secrets = std::make_shared<FolderSecretStore>(secrets, started.folder);
  started.secrets = secrets;
  kept->store = std::make_unique<DeskStore>(started.folder, *secrets);
  co_await kept->store->preparePrivate();

  const std::vector<Peer> peers = peersFrom(parts.env("ZELKO_DESK_PEERS").value_or(""));
  Prefs prefs = co_await kept->store->prefs();
  std::vector<Peer> linkPeers = peers;
  const auto peerPref = prefs.find("peer");
  if (auto peer = Peer::parse(peerPref == prefs.end() ? std::string() : peerPref->second))
    linkPeers.push_back(*peer);

  // Without the link to the phone in this build, a paired computer runs on its own too; the pairing is
  // kept for when the link exists.
  auto paired = co_await kept->store->load();
  if (paired)
    base::log::info("start", "a phone is paired, but this build has no link to it: starting on its own");
  started.standalone = true;

  core::Sms& sms = core::Sms::instance();
  if (parts.standalone) {
    kept->backend = parts.standalone(started.folder / "standalone", secrets);
    bool loaded = true;
    try {
      co_await kept->backend->loadAgain();
    } catch (const std::exception& failure) {
      base::log::error("start", std::string("the standalone store could not be read: ") + failure.what());
      loaded = false;
    }
    if (!loaded) {
      started.unreadable = true;
      if (parts.show) parts.show(make<StoreUnreadableNotice>("computer"));
      running() = kept;
      co_return kept->started;
    }
    sms.install(kept->backend->calls());
  }
  sms.setStandalone(true);

  // Settings: a data folder of its own keeps its own copy, so two windows are two accounts.
  auto file = core::SettingsFile::open(ownFolder ? started.folder / "settings.json"
                                                 : core::SettingsFile::defaultPath());
  started.state = std::make_shared<core::AppState>(sms, file);
  core::AppState& state = *started.state;
  kept->sheets =
      looks::AccentSheets::load([](vendrel::TokenSheet& sheet) { settings::installSettingsStyles(sheet); });
  co_await state.load();
  co_await core::Words::instance().follow(state);
  kept->choices = std::make_unique<looks::AppStateChoices>(state);
  looks::AccentSheets* sheets = kept->sheets.get();
  looks::AppStateChoices* choices = kept->choices.get();
  core::rootSeams().sheet = [sheets, choices](const core::AppState&) { return sheets->of(*choices); };

  if (parts.appLock) {
    co_await parts.appLock(state, started.folder, started.standalone, secrets);
    core::rootSeams().appLockGate = [](ui::Child child) {
      return make<settings::AppLockGate>(std::move(child), true);
    };
  }

  kept->splash = std::make_unique<SplashNotifier>(SplashNote{});
  if (parts.show) parts.show(splashApp(sheets->of(*choices), state, *kept->splash));

  if (parts.webLink) parts.webLink(started.folder);

  running() = kept;
  // Starts a service and notes its stop.
  auto start = [&kept, &state](const std::function<void(core::AppState&)>& service,
                               const std::function<void()>& stop) {
    if (!service) return;
    service(state);
    if (stop)
      kept->stops.push_back([stop]() -> base::Task<void> {
        stop();
        co_return;
      });
  };
  start(parts.sounds, parts.stopSounds);
  start(parts.notices, parts.stopNotices);
  start(parts.keys, parts.stopKeys);
  if (parts.profile) started.profile = parts.profile(state);
  startPeople(state, parts.people);
  if (parts.peopleOverNet) parts.peopleOverNet(state, started.folder);
  if (parts.stopPeople) kept->stops.push_back(parts.stopPeople);
  start(parts.analytics, parts.stopAnalytics);

  const bool compact = started.standalone && state.choice("me_username", "").empty();
  if (parts.window) co_await parts.window->leaveSplash(compact);

  core::setOnDesktop(true);
  DeskHomeParts home;
  home.profile = started.profile;
  home.standalone = started.standalone;
  home.wipedNeedsRestart = parts.wipedNeedsRestart;
  home.shell = deskShell;
  home.window = parts.window;
  if (parts.show) parts.show(desktopApp(state, kept->store.get(), peers, std::move(home)));
  co_return kept->started;
}

base::Task<void> desktopStop() {
  std::shared_ptr<Kept> kept = std::move(running());
  running() = nullptr;
  if (!kept) co_return;
  for (auto stop = kept->stops.rbegin(); stop != kept->stops.rend(); ++stop)
    co_await (*stop)();
  core::rootSeams().appLockGate = nullptr;
  core::rootSeams().sheet = nullptr;
  if (kept->started->state) core::Words::instance().unfollow(*kept->started->state);
  core::setOnDesktop(false);
}

}  // namespace desktop
