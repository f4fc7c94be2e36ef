#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/desktop/standalone/welcome/welcome_profile.h"
#include "base/json.h"
#include "base/task.h"

namespace desktop {

// The text the welcome shows for the note a wipe left in "acct_note"; none for any other note.
std::optional<std::string> welcomeNote(std::string_view note);

// The welcome's going on: picking the username, claiming it and making the account, with what the screen
// shows at each point. Every step after a wait touches the screen only while `shown` holds.
class WelcomeFlow : public std::enable_shared_from_this<WelcomeFlow> {
 public:
  struct Hooks {
    std::function<bool()> shown;
    std::function<void()> changed;
    std::function<void(std::string)> toast;
    // Shows the recovery words of the account just made.
    std::function<void(net::AccountDraft)> showWords;
    std::function<void()> done;
    std::function<void(std::string, base::OrderedJson)> record;
  };

  WelcomeFlow(WelcomeProfile& profile, Hooks hooks) : profile_(profile), hooks_(std::move(hooks)) {}

  base::Task<void> go(std::string typed);

  const std::optional<std::string>& error() const { return error_; }
  const std::optional<std::string>& busy() const { return busy_; }
  std::string mainLabel() const;
  bool mainEnabled() const { return !busy_ && profile_.greeted(); }
  bool signInShown() const { return !profile_.accountAddress().has_value(); }
  bool signInEnabled() const { return !busy_; }

  static constexpr const char* kRule = "A username is 3 to 20 letters, numbers, dots or underscores.";
  static constexpr const char* kChecking = "Checking\u2026";
  static constexpr const char* kCreating = "Creating your account\u2026";
  static constexpr const char* kNotMade =
      "Your account couldn't be made just now. Make it from Settings \u203a Me.";

 private:
  bool shown() const { return !hooks_.shown || hooks_.shown(); }
  void changed();
  void record(std::string event, base::OrderedJson properties = base::OrderedJson::object());

  WelcomeProfile& profile_;
  Hooks hooks_;
  std::optional<std::string> error_;
  std::optional<std::string> busy_;
};

}  // namespace desktop
