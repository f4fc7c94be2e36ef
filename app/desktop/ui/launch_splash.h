#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/state/notifier.h"
#include "engine/ui/component.h"
#include "vendrel/src/tokens/token_sheet.h"

namespace core {
class AppState;
}

namespace desktop {

// What the splash says while the start-up runs, and how far a download has come (0 to 1).
struct SplashNote {
  std::optional<double> progress;
  std::string words = "Starting Corvel";
  bool operator==(const SplashNote&) const = default;
};
using SplashNotifier = core::Observed<SplashNote>;

// The window's content while the start-up runs: the app's mark, the splash words and, while an update
// downloads, its bar.
class LaunchSplash : public engine::ui::StatefulComponent {
 public:
  explicit LaunchSplash(SplashNotifier& note) : note(&note) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  SplashNotifier* note;
};

// The bare app around the splash: the theme of the settings, no navigator.
engine::ui::Child splashApp(std::shared_ptr<const vendrel::TokenSheet> sheet, core::AppState& state,
                            SplashNotifier& note);

// The app's mark: the app's sign in paper on a black rounded square of the given side.
engine::ui::Child appMark(double side);

}  // namespace desktop
