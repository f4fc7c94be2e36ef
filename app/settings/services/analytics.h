#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

typedef struct _SoupSession SoupSession;

namespace core {
class AppState;
}

namespace services {

enum class UsageLayer { app, list, pane };

// Records how the app is used and sends the records in batches through the relay hub's "/usage" address.
// Events carry counts, codes and the app's own English interface words, never what the user typed.
// Sharing is on unless the setting "analytics_share" is off; while off nothing is queued or sent.
class Analytics {
 public:
  explicit Analytics(base::Clock* clock = nullptr);
  ~Analytics();
  static Analytics& instance();

  // What the client reads of the rest of the app; the defaults stand until those services exist.
  struct Environment {
    std::string version = "0.13.46";
    bool ci = false;                                       // GITHUB_ACTIONS was "true" at start
    std::string osVersion;                                 // empty: left out
    std::function<std::string()> mode;                     // "paired", "own" or "phone"
    std::function<std::string()> language;                 // the interface language
    std::function<std::optional<std::string>()> username;  // by default the setting "me_username"
    std::set<std::string> ownWords;                        // the app's English interface texts
    std::string projectKey;
  };
  void start(core::AppState& state, Environment environment);
  // Undoes start: keeps the queue in the settings for the next start, stops the timers and a send under
  // way and lets go of the settings; until a start again nothing is recorded.
  void stop();
  void begin();
  void capture(const std::string& event, base::OrderedJson properties = base::OrderedJson::object());
  base::Task<void> flush();
  bool enabled() const;
  std::string distinctId();
  void failed(const std::string& kind, const std::string& place);
  void cameBack();
  void wentAway();

  std::optional<std::string> ownWord(const std::optional<std::string>& text) const;
  static std::string slug(const std::string& text);
  std::string named(const std::string& base, const std::string& label, bool bare = true) const;
  static std::string uuid7(std::int64_t epochMs);
  static std::string groupOf(const std::string& screen);
  static int retryIn(int failures);  // seconds
  // The relay's HTTP address for "/usage" of a hub address, or empty.
  static std::string usageAddressOf(const std::string& hub);

  // Screens, sheets and presses.
  void screenOpened(const std::string& name);
  void floorShows(UsageLayer layer, const std::string& name);
  void floorLeft(UsageLayer layer, const std::string& name);
  void layerShows(UsageLayer layer, std::optional<std::string> name);
  void sheetShows(UsageLayer layer, std::optional<std::string> name);
  void pressed(const std::string& where, const std::optional<std::string>& label, bool isLong);

  std::function<std::string()> relayHub;
  std::function<void(const std::string&)> eventHook;
  std::function<SoupSession*()> session;

  const std::vector<base::OrderedJson>& queue() const { return queue_; }
  int failures() const { return failures_; }
  std::optional<base::Millis> flushDueIn() const;
  const std::string& currentScreen() const { return screen_; }
  const std::optional<std::string>& currentSheet() const { return sheet_; }

  static constexpr std::size_t kQueueMost = 500, kKeptMost = 200, kBatch = 40;

 private:
  enum class Outcome { sent, refused, failed };
  std::string installId();
  std::optional<std::string> usernameKept() const;
  base::OrderedJson person() const;
  std::string modeNow() const;
  void identify();
  std::string sessionFor(std::int64_t epochMs);
  void keepNow();
  void keepSoon();
  void flushIn(base::Millis delay);
  void restore();
  void appChanged();
  void meChanged();
  void frontChanged();
  base::Task<Outcome> post(std::string address, std::string body);
  static Outcome judge(unsigned status, const std::string& pass);

  base::Clock* clock_;
  core::AppState* state_ = nullptr;
  Environment env_;
  core::Notifier::Listening stateListening_;
  std::optional<std::string> username_;
  bool share_ = true;
  std::vector<base::OrderedJson> queue_;
  std::optional<base::Clock::TimerId> keepTimer_;
  std::optional<base::Clock::TimerId> flushTimer_;
  base::Millis flushDue_{0};
  bool flushing_ = false;
  int failures_ = 0;
  std::optional<std::string> session_;
  std::optional<std::int64_t> lastEventMs_;
  std::optional<std::int64_t> awaySinceMs_;
  std::string screen_;
  std::optional<std::int64_t> screenSinceMs_;
  std::optional<std::string> sheet_;
  std::map<UsageLayer, std::string> shown_, floors_, sheets_;
  std::set<std::string> errorKeys_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace services
