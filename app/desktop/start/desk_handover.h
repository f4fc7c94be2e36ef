#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/core/state/notifier.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace core {
class AppState;
}

namespace desktop {

// Where handing the phone's account to this computer stands: "waiting", "asking", "done", "failed" (with
// the problem) or "old" (the phone cannot hand over).
struct HandoverState {
  std::string phase = "waiting";
  std::optional<std::string> problem;
  bool operator==(const HandoverState&) const = default;
};

// The phone as the handover reaches it: through the link and the linked-phone backend.
class HandoverPhone : public core::Notifier {
 public:
  // The link has a way to the phone.
  virtual bool reachable() const = 0;
  // A pairing attempt is running.
  virtual bool pairing() const = 0;
  // The phone's backend lists the capability.
  virtual bool offers(const std::string& capability) const = 0;
  // The facade call "handover" with {"what": what}, answered by the phone.
  virtual base::Task<base::Json> handover(base::Json what) = 0;
};

// This computer as the account's own device, once adopted.
class HandoverOwn {
 public:
  virtual ~HandoverOwn() = default;
  // The own people list, as JSON text.
  virtual std::string buddies() const = 0;
  // Merges the phone's people list into the own one; the merged list, as JSON text.
  virtual base::Task<std::string> takeBuddies(std::string json) = 0;
  virtual base::Task<void> takePhoneAccount(base::Json account) = 0;
};

// Everything else the handover touches of the app.
struct HandoverHooks {
  // Makes this computer the phone account's own device from the phone's answer.
  std::function<base::Task<void>(std::filesystem::path ownFolder, base::Json answer)> adopt;
  std::function<base::Task<void>()> prefsWritten;
  std::function<base::Task<void>()> restart;
  std::function<base::Task<void>(std::string name, std::string value)> secretKeep;
  std::function<base::Task<void>()> rereadMine;
  // The network's account id, and whether it knows the account's own key.
  std::function<std::string()> accountId;
  std::function<bool()> knowsAccountKey;
  std::function<void(std::string json)> loadBuddies;
  std::function<void()> catchUpAgain;
  std::function<void()> nowOfAccount;
};

// Hands the phone's account to this computer: once, before adoption, then refreshing the people list,
// the account record and key and the profile basics from the phone at most every 5 minutes.
class DeskHandover {
 public:
  DeskHandover(HandoverPhone& phone, HandoverOwn* own, std::filesystem::path ownFolder, core::AppState& state,
               HandoverHooks hooks, base::Clock& clock = base::Clock::current());

  // The progress the account pane shows.
  static core::Observed<HandoverState>& state();
  // A pass asked by the user; none until a handover is installed.
  static std::function<base::Task<void>()>& ask();

  // Runs a pass on every change of the link and every 60 seconds, and installs the ask hook.
  void install();
  base::Task<void> pass(bool asked);

  static constexpr base::Millis kEvery{60'000};
  static constexpr base::Millis kRefreshSpacing{300'000};
  static constexpr const char* kNotHandedOver = "Your phone didn't hand over who you are.";

 private:
  bool adopted() const { return own_ != nullptr; }
  void set(std::string phase, std::optional<std::string> problem = std::nullopt);
  base::Task<void> adopt();
  base::Task<void> refresh();

  HandoverPhone& phone_;
  HandoverOwn* own_;
  std::filesystem::path ownFolder_;
  core::AppState& appState_;
  HandoverHooks hooks_;
  base::Clock& clock_;
  bool busy_ = false;
  std::optional<base::Millis> lastRefresh_;
  core::Notifier::Listening phoneChanges_;
  base::Timer tick_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

// Takes the profile basics from the phone's "me" map into the settings: username, display name and bio.
// With `onlyMissing`, a value is taken only where the setting is empty and the phone's value is new since
// the last one taken, so what the user changed or cleared here stays.
void takeMe(core::AppState& state, const base::Json& me, bool onlyMissing = false);

// The set of the "i" texts of a JSON list of maps; empty on any error.
std::set<std::string> friendIds(const std::string& json);

// A failure's text without a leading "...Exception" or "...Error" class name, its parenthesised part and
// the colon.
std::string handoverProblem(const std::string& text);

// Starts this program again, detached, with ZELKO_DESK_AGAIN=1, and ends this process; throws when the new
// process could not be started.
base::Task<void> restartApp();

}  // namespace desktop
