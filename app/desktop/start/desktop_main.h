#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop/standalone/welcome/welcome_profile.h"
#include "app/desktop/start/standalone_backend.h"
#include "app/desktop/start/start_people.h"
#include "app/desktop/ui/desk_window.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace core {
class AppState;
class SettingsFile;
}  // namespace core

namespace desktop {

class SecretStore;

// What the start routine takes from the process and the services it starts. Defaults are the real ones;
// a service this build does not have is left empty and skipped (`missing()` names them).
struct DeskStartParts {
  std::function<std::optional<std::string>(const std::string&)> env;
  std::function<base::Task<std::shared_ptr<SecretStore>>(std::filesystem::path)> secrets;
  // Shows a root in the window: the splash, then the main window or the unreadable-store notice.
  std::function<void(engine::ui::Child)> show;
  DeskWindow* window = nullptr;
  StandaloneMaker standalone;
  // The own profile and the account, as the welcome and the home read them.
  std::function<std::shared_ptr<WelcomeProfile>(core::AppState&)> profile;
  std::function<bool()> wipedNeedsRestart;
  PeopleServices people;
  // The people services over the network once it runs, their private files under the data folder; they
  // also start the account.
  std::function<void(core::AppState&, std::filesystem::path folder)> peopleOverNet;
  // Services started in the routine's order; each empty one is skipped.
  std::function<void(core::AppState&)> sounds, notices, keys, analytics;
  std::function<base::Task<void>(core::AppState&, std::filesystem::path folder, bool standalone,
                                 std::shared_ptr<SecretStore> keys)>
      appLock;
  // Each undoes its start above (`people` and `peopleOverNet` together), letting go of what it made over
  // the settings; desktopStop runs them in the reverse order of the starts.
  std::function<void()> stopSounds, stopNotices, stopKeys, stopAnalytics;
  std::function<base::Task<void>()> stopPeople;
  // The phone-texts web link over the data folder, its threads announced on the facade.
  std::function<void(std::filesystem::path folder)> webLink;
  // The longest wait for the splash animation to end.
  std::chrono::milliseconds logoWait{8000};

  std::vector<std::string> missing() const;
};

// What the routine made; it lives until desktopStop.
struct DeskStarted {
  std::filesystem::path folder;
  bool standalone = true;
  bool unreadable = false;
  std::shared_ptr<SecretStore> secrets;
  std::shared_ptr<core::AppState> state;
  std::shared_ptr<WelcomeProfile> profile;
};

// The desktop start routine: opens the data folder, chooses the backend, loads the settings, shows the
// splash, starts the services in their fixed order and hands the main window to the window.
base::Task<std::shared_ptr<DeskStarted>> desktopMain(DeskStartParts parts);

// Stops what the last desktopMain started, in reverse order, and lets go of what it kept, so that no
// process-wide service is left pointing at its settings and stores and a start again starts clean. A start
// while a run is up stops that run first; with no run up it does nothing.
base::Task<void> desktopStop();

// The parts of this build: the real services that exist, and `show` and `window` as given.
DeskStartParts desktopParts(std::function<void(engine::ui::Child)> show, DeskWindow* window);

}  // namespace desktop
