#pragma once

#include <functional>
#include <memory>

#include "app/desktop/standalone/welcome/welcome_profile.h"
#include "app/desktop/ui/desk_window.h"
#include "engine/ui/component.h"

namespace desktop {

// What the home decides its page from.
struct DeskHomeParts {
  std::shared_ptr<WelcomeProfile> profile;
  bool standalone = true;
  // The account was wiped and the app could not restart itself.
  std::function<bool()> wipedNeedsRestart;
  // The main shell of the window.
  std::function<std::shared_ptr<engine::ui::Component>()> shell;
  DeskWindow* window = nullptr;
};

// Which page fills the main window: the welcome while a computer without a phone has no username, the
// restart page after a wipe that could not restart, else the shell; and whether the window is compact.
class DeskHome : public engine::ui::StatefulComponent {
 public:
  explicit DeskHome(DeskHomeParts parts) : parts(std::move(parts)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  DeskHomeParts parts;

  enum class Page { restart, welcome, shell };
  // The page and whether the window is compact, for what the profile and account say now.
  static std::pair<Page, bool> decide(const DeskHomeParts& parts);
};

}  // namespace desktop
