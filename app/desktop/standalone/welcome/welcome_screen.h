#pragma once

#include <functional>
#include <memory>

#include "app/desktop/standalone/welcome/welcome_profile.h"
#include "engine/ui/component.h"

namespace desktop {

// The first screen of a computer without a phone whose profile has no username: the user picks one, it is
// claimed at once and the account is made without a password; someone with an account can sign in instead.
// `done` runs when it has finished, and the home then shows the shell.
class StandaloneWelcome : public engine::ui::StatefulComponent {
 public:
  StandaloneWelcome(std::shared_ptr<WelcomeProfile> profile, std::function<void()> done)
      : profile(std::move(profile)), done(std::move(done)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<WelcomeProfile> profile;
  std::function<void()> done;
};

}  // namespace desktop
