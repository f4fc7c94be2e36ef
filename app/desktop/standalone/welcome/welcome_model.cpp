#include "app/desktop/standalone/welcome/welcome_model.h"

#include <exception>

#include "app/net/account/account_error.h"
#include "app/people/me/handle.h"

namespace desktop {

std::optional<std::string> welcomeNote(std::string_view note) {
  if (note == "removed")
    return "This device was removed from your account from another device, so everything of the account on "
           "it "
           "was deleted. Sign in again, or start afresh.";
  if (note == "signed-out")
    return "You're signed out, and everything of your account was deleted from this device.";
  if (note == "deleted") return "Your account was deleted, from Corvel's server and from this device.";
  if (note == "lost")
    return "What this browser kept for Corvel couldn't be opened, so it was cleared. Sign in again with your "
           "username and password.";
  return std::nullopt;
}

std::string WelcomeFlow::mainLabel() const {
  if (busy_) return *busy_;
  return profile_.greeted() ? "Continue" : "Connecting\u2026";
}

void WelcomeFlow::changed() {
  if (hooks_.changed) hooks_.changed();
}

void WelcomeFlow::record(std::string event, base::OrderedJson properties) {
  if (hooks_.record) hooks_.record(std::move(event), std::move(properties));
}

base::Task<void> WelcomeFlow::go(std::string typed) {
  // The screen may go while this runs; the flow stays until it ends.
  auto self = shared_from_this();
  if (busy_) co_return;
  const std::string username = me::tidyHandle(typed);
  if (!me::goodUsername(username)) {
    record("signup_stopped", {{"at", "username"}, {"reason", "not_a_username"}});
    error_ = kRule;
    changed();
    co_return;
  }
  record("signup_tried");
  busy_ = kChecking;
  error_.reset();
  changed();

  std::optional<std::string> refused;
  try {
    co_await profile_.claimUsername(username);
    if (profile_.displayName().empty()) co_await profile_.setDisplayName(username);
  } catch (const std::exception& failure) {
    refused = failure.what();
  }
  if (refused) {
    if (shown()) {
      error_ = *refused;
      busy_.reset();
      changed();
    }
    co_return;
  }

  if (shown()) {
    busy_ = kCreating;
    changed();
  }
  net::AccountDraft draft = profile_.draft();
  bool made = false;
  std::optional<std::string> problem;
  std::string reason;
  try {
    co_await profile_.createWithoutPassword(draft);
    made = true;
  } catch (const net::AccountError& failure) {
    reason = "refused";
    problem = failure.what();
  } catch (const std::exception&) {
    reason = "failed";
    problem = kNotMade;
  }
  if (made) {
    // The words go on top of whatever the window shows by now: the home may have swapped the welcome for
    // the shell as soon as the username was kept, and the words must be seen all the same.
    if (hooks_.showWords) hooks_.showWords(draft);
  } else {
    record("signup_stopped", {{"at", "account"}, {"reason", reason}});
    if (shown() && hooks_.toast) hooks_.toast(*problem);
  }
  record("signup_done", {{"account", made}});
  // The busy label stays: the home swaps the welcome for the shell now that a username is kept.
  if (shown() && hooks_.done) hooks_.done();
}

}  // namespace desktop
