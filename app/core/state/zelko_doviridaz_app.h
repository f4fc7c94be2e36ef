#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/key.h"

namespace core {

class AppState;

// The navigator of the app's root, the same for the whole process.
const engine::ui::GlobalKey& rootNavigator();

// The token-sheet attributes of the settings for a platform ("mobile" or "desktop"): theme, look and
// font choices; a "system" theme is left to the window's light or dark preference.
std::map<std::string, std::string> zelkoAttrs(const AppState& settings, const std::string& platform);

// The root of a window's screens: the settings' scope, the navigator with the home screen, and around
// the navigator the writing direction, the theme, haptics, text size, ink overrides, system bars, the
// gates, toasts and call frames. Everything below the settings rebuilds when a setting or the interface
// language changes.
class ZelkoDoviridazApp : public engine::ui::StatefulComponent {
 public:
  ZelkoDoviridazApp(AppState& settings, engine::ui::Child home)
      : settings(&settings), home(std::move(home)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  AppState* settings;
  engine::ui::Child home;
};

}  // namespace core
