#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net/names/name_watch_store.h"
#include "app/net/switchboard/envelope.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

struct WatchedName {
  std::string username;
  std::string id;
};

// The holder of a name as the directory gives it.
struct NameHolder {
  std::string id;
  std::string key;  // Base64 public key
};

// The app's shared budget of directory lookups, asked with this device's share of the account's devices.
class LookupBudget {
 public:
  virtual ~LookupBudget() = default;
  virtual bool may(int index, int count) = 0;
  virtual std::int64_t nextFree(int index, int count) = 0;
  virtual void took(int index, int count) = 0;
  virtual void refused() = 0;
  static bool isRefusal(const std::string& text) {
    return text.find("Too many lookups") != std::string::npos;
  }
};

// Watches whether friends' usernames still lead to them on the relay in use, and whether this account's own
// name still does: each device takes its own days so that each friend is asked about about once a day in
// all; friends whose name leads elsewhere get a notice and are told, sealed, once a day.
class NameWatch {
 public:
  struct Hooks {
    std::function<std::optional<std::string>()> ownId;
    std::function<std::optional<std::string>()> username;
    std::function<std::vector<WatchedName>()> friends;
    std::function<base::Task<std::optional<NameHolder>>(std::string name)> whois;
    std::function<base::Task<void>(std::string friendId, Envelope envelope)> send;
    std::function<std::string(const std::string&)> read;
    std::function<void(const std::string&, const std::string&)> keep;
    std::function<std::string()> relayNow;
    std::function<base::Task<std::optional<std::string>>()> heldName;  // may stay empty
    std::function<std::string(const std::string& name)> nameKeyOf;
    std::function<std::pair<int, int>()> share;
    LookupBudget* budget = nullptr;  // none: lookups are limited only by this watch's own spacing
  };

  explicit NameWatch(Hooks hooks, base::Clock& clock = base::Clock::current());
  ~NameWatch();

  void start();
  void stop();
  void wipe();

  void friendsChanged();
  void signedIn();
  void heard(const std::string& senderId, const Envelope& envelope);
  void usernameChanged();
  void claimed(const std::string& name);
  void confirmed(const std::string& friendId);
  void saidName(const std::string& friendId, const std::string& name);

  std::vector<std::pair<NameChange, std::string>> changes();
  std::optional<NameChange> changeFor(const std::string& friendId);
  std::vector<NameChange> toldMe();
  std::optional<NameChange> own();
  std::int64_t lastAsked();
  std::size_t watching() const { return friends().size(); }
  const std::optional<NameChange>& latest() const { return latest_; }
  base::Stream<int>& listeners() { return changed_; }
  // Only the shared instance adds to it.
  static base::Stream<NameChange>& notices();
  void makeShared() { shared_ = true; }

  // The first moment after `at` that is this device's turn to ask about the friend.
  std::int64_t turnAfter(const std::string& friendId, std::int64_t at);
  std::pair<std::int64_t, std::int64_t> spread(const std::string& friendId) const;  // (seed, offset)
  bool busy() const { return busy_; }

  static constexpr std::int64_t dayMs = 86'400'000;
  static constexpr std::int64_t spacingMs = 60'000;
  static constexpr std::int64_t holdBackMs = 600'000;
  static constexpr std::int64_t hourMs = 3'600'000;

 private:
  std::int64_t now() const { return clock_.epochMs(); }
  std::string relayNow() const;
  std::vector<WatchedName> friends() const;
  NameBook& here();
  std::pair<int, int> shareNow() const;
  std::int64_t dueAt(const std::string& friendId);
  void plan();
  bool mayAsk();
  void askDue();
  base::Task<void> askFriend(WatchedName friendName);
  base::Task<void> askRename(std::string friendId, std::string name);
  base::Task<void> ownCheck();
  std::string nameFor(const WatchedName& friendName);
  bool sameKey(const std::optional<NameHolder>& holder, const std::string& id) const;
  void took();
  void failed(const std::string& text);
  void after();
  void say(const NameChange& change, std::int64_t within = NameWatchStore::monthMs);
  void tell() { changed_.add(0); }
  std::optional<std::string> tidyUsername() const;

  Hooks hooks_;
  base::Clock& clock_;
  NameWatchStore store_;
  base::LinkedMap<std::string, std::string> renames_;
  std::map<std::string, std::int64_t> lastReport_, lastRename_;
  std::int64_t lastAsk_ = 0, notBefore_ = 0, lastOwnCheck_ = -holdBackMs;
  bool ownDue_ = false, started_ = false, busy_ = false, unsaved_ = false, shared_ = false;
  base::Timer timer_;
  std::optional<NameChange> latest_;
  base::Stream<int> changed_;
  base::Lifetime lifetime_;
};

// The tidy form of a username: trimmed, lower case, without leading "@".
std::string tidyName(const std::string& text);

}  // namespace net
