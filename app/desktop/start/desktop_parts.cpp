#include <gio/gio.h>

#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/state/app_state.h"
#include "app/desktop/notices/desk_notices.h"
#include "app/desktop/notices/gio_notifier.h"
#include "app/desktop/platform/gio_program_runner.h"
#include "app/desktop/platform/gtk_system_host.h"
#include "app/desktop/platform/mac_platform.h"
#include "app/desktop/standalone/gm_web.h"
#include "app/desktop/standalone/standalone_calls.h"
#include "app/desktop/standalone/standalone_files.h"
#include "app/desktop/standalone/welcome/app_welcome_profile.h"
#include "app/desktop/start/app_net_ground.h"
#include "app/desktop/start/app_people.h"
#include "app/desktop/start/desktop_main.h"
#include "app/looks/app_state_choices.h"
#include "app/looks/gst_sound_channel.h"
#include "app/looks/sounds.h"
#include "app/net/account/account.h"
#include "app/net/account/recovery.h"
#include "app/net/service/net.h"
#include "app/people/me/app_me_store.h"
#include "app/people/me/me.h"
#include "app/people/me/me_start.h"
#include "app/settings/lock/app_lock.h"
#include "app/settings/services/analytics.h"
#include "app/settings/services/keys.h"

namespace desktop {

namespace {

// The main window's shell as pressed notices reach it.
class MainShellDoor : public ShellDoor {
 public:
  bool mounted() const override { return core::AppShellState::current() != nullptr; }
  void home() override {
    if (auto* shell = core::AppShellState::current()) shell->home();
  }
  void openThread(std::int64_t thread, std::vector<core::Person> people) override {
    if (auto* shell = core::AppShellState::current()) shell->openThread(thread, std::move(people));
  }
};

// The standalone backend of this build, with the desktop's platform services for its links and pictures.
class StandaloneCallsBackend : public StandaloneBackend {
 public:
  StandaloneCallsBackend(std::filesystem::path folder, std::shared_ptr<SecretStore> secrets)
      : secrets_(std::move(secrets)), host_(folder.parent_path() / "pictures") {
    MacPlatform::Parts platform{*secrets_, programs_, nullptr, {}};
    if (g_getenv("DISPLAY") || g_getenv("WAYLAND_DISPLAY")) platform.host = &host_;
    platform_ = std::make_unique<MacPlatform>(platform);
    StandaloneCalls::Parts parts;
    parts.platform = platform_.get();
    calls_ = StandaloneCalls::on(StandaloneFiles(std::move(folder), secrets_), std::move(parts));
  }
  base::Task<void> loadAgain() override { co_await calls_->loadAgain(); }
  std::shared_ptr<core::SmsCalls> calls() override { return calls_; }

 private:
  std::shared_ptr<SecretStore> secrets_;
  GioProgramRunner programs_;
  GtkSystemHost host_;
  std::unique_ptr<MacPlatform> platform_;
  std::shared_ptr<StandaloneCalls> calls_;
};

// What this build's people services keep of one run over its settings; their stop frees it.
struct BuildRun {
  std::unique_ptr<AppNetGround> ground;
  std::unique_ptr<me::AppMeStore> profileStore;
};

// The sounds' view of the settings of the run that is up.
std::unique_ptr<looks::AppStateChoices>& soundChoices() {
  static auto* choices = new std::unique_ptr<looks::AppStateChoices>;
  return *choices;
}

BuildRun& buildRun() {
  static auto* run = new BuildRun;
  return *run;
}

// Stops in reverse what the people services and their entry over the network started: the entry's
// services, the own profile, then the network, and only then lets go of the stores they read.
base::Task<void> stopPeopleOfThisBuild() {
  co_await stopAppPeople();
  BuildRun& run = buildRun();
  me::Me& profile = me::Me::instance();
  if (run.profileStore) {
    me::stopMe(profile);
    profile.usage = nullptr;
  }
  co_await net::Net::instance().shutdown();
  run.profileStore.reset();
  run.ground.reset();
}

// The people services of this build: the network over the app's ground; the rest come as they are built.
PeopleServices peopleOfThisBuild() {
  PeopleServices people;
  people.net = [](core::AppState& state) -> base::Task<void> {
    BuildRun& run = buildRun();
    if (!run.ground) run.ground = std::make_unique<AppNetGround>(state, core::Sms::instance());
    co_await net::Net::instance().start(*run.ground);
  };
  people.me = [](core::AppState& state) -> base::Task<void> {
    me::Me& profile = me::Me::instance();
    profile.usage = [](const std::string& event, const base::Json& properties) {
      services::Analytics::instance().capture(event, base::OrderedJson::parse(properties.dump()));
    };
    // The profile keeps its store until the people services stop.
    BuildRun& run = buildRun();
    if (!run.profileStore) run.profileStore = std::make_unique<me::AppMeStore>(state);
    me::startMe(profile, *run.profileStore, net::Net::instance());
    co_return;
  };
  // The account is started by the people services' one entry (`peopleOverNet`), beside their chain.
  people.recovery = [](core::AppState&) -> base::Task<void> { co_await net::Recovery::instance().start(); };
  return people;
}

}  // namespace

DeskStartParts desktopParts(std::function<void(engine::ui::Child)> show, DeskWindow* window) {
  DeskStartParts parts;
  parts.show = std::move(show);
  parts.window = window;
  parts.people = peopleOfThisBuild();
  parts.peopleOverNet = startAppPeople;
  parts.stopPeople = stopPeopleOfThisBuild;
  parts.standalone = [](std::filesystem::path folder, std::shared_ptr<SecretStore> secrets) {
    return std::make_shared<StandaloneCallsBackend>(std::move(folder), std::move(secrets));
  };
  parts.appLock = [](core::AppState& state, std::filesystem::path folder, bool standalone,
                     std::shared_ptr<SecretStore> keys) -> base::Task<void> {
    settings::AppLock::Start how;
    how.folder = std::move(folder);
    how.keys = std::move(keys);
    how.standalone = standalone;
    co_await settings::AppLock::start(state, how);
  };
  parts.webLink = [](std::filesystem::path folder) {
    static base::Subscription forwarded = GmWeb::instance().changes().listen(
        [](const std::int64_t& thread) { core::Sms::instance().changed().add(thread); });
    GmWeb::instance().start(folder);
  };
  parts.sounds = [](core::AppState& state) {
    std::unique_ptr<looks::AppStateChoices>& choices = soundChoices();
    choices = std::make_unique<looks::AppStateChoices>(state);
    looks::Sounds::instance().setState(choices.get());
    looks::Sounds::instance().setChannel(looks::GstSoundChannel::create());
  };
  parts.stopSounds = [] {
    looks::Sounds::instance().setState(nullptr);
    soundChoices().reset();
  };
  parts.notices = [](core::AppState& state) {
    static GioNotifier* notifier = nullptr;
    GApplication* application = g_application_get_default();
    if (application && !notifier)
      notifier = new GioNotifier(application, [](const std::string& key) {
        if (auto notices = DeskNotices::current()) notices->pressed(key);
      });
    DeskNotices::Hooks hooks;
    hooks.notifier = notifier;
    core::AppState* settings = &state;
    hooks.previewAllowed = [settings] {
      return settings->flag("notif_preview", true) && !settings::AppLock::instance().locked();
    };
    hooks.alert = [] { looks::Sounds::instance().play(looks::UiSound::messageIn); };
    hooks.shell = []() -> ShellDoor* {
      static MainShellDoor door;
      return door.mounted() ? &door : nullptr;
    };
    DeskNotices::use(std::make_shared<DeskNotices>(std::move(hooks)));
  };
  parts.stopNotices = [] { DeskNotices::use(nullptr); };
  parts.keys = [](core::AppState& state) { services::Keys::instance().start(state); };
  parts.stopKeys = [] { services::Keys::instance().stop(); };
  parts.profile = [](core::AppState&) -> std::shared_ptr<WelcomeProfile> {
    return std::make_shared<AppWelcomeProfile>(me::Me::instance(), net::Account::instance());
  };
  parts.wipedNeedsRestart = [] { return net::Account::instance().wipedNeedsRestart; };
  parts.analytics = [](core::AppState& state) {
    services::Analytics::instance().start(state, services::Analytics::Environment{});
  };
  parts.stopAnalytics = [] { services::Analytics::instance().stop(); };
  return parts;
}

}  // namespace desktop
