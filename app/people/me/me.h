#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/net/account/me_store.h"
#include "app/people/me/directory_link.h"
#include "app/people/me/me_error.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace me {

using net::MeStore;

// A handle on an outside network the user watches for.
struct Watched {
  std::string network;
  std::string handle;
  bool operator==(const Watched&) const = default;
};

// A watched person who has joined.
struct Joined {
  std::string network;
  std::string handle;
  std::int64_t at = 0;
  bool seen = false;
  bool operator==(const Joined&) const = default;
};

// What a lookup of a name gives: the account id and its public key.
struct Found {
  std::string id;
  std::string key;
  bool operator==(const Found&) const = default;
};

// The name key the directory holds for this account, and the name when it checks out.
struct HeldName {
  std::string k;
  std::optional<std::string> n;
};

// A username that could not be claimed again at a relay.
struct NameTaken {
  std::string name;
  std::string relay;
};

// Trimmed, leading "@" characters removed, trimmed again.
std::string bareName(const std::string& text);

// The user's own profile: its values in the settings, and the relay's username directory, spoken to
// with small JSON requests over the relay link. One instance for the run; listeners hear every change.
class Me : public core::Notifier {
 public:
  using CarrierOf = std::function<DirectoryLink*()>;
  using Want = std::function<void(bool)>;
  using PhoneMe = std::function<base::Task<base::Json>(base::Json request)>;

  // What the profile takes of the network service.
  struct NetHooks {
    std::function<void(const std::string& mode)> setMode;
    base::Stream<int>* changes = nullptr;
    std::string homeHub;
  };

  static Me& instance();
  explicit Me(base::Clock& clock = base::Clock::current());
  ~Me() override;

  static constexpr base::Millis kWait{25'000};
  static inline const std::string kUnreachable = "The relay server can't be reached right now.";
  static inline const std::string kNoAnswer = "The relay server did not answer.";

  // Start and the link.
  void start(MeStore& store, NetHooks net, CarrierOf carrierOf, Want want);
  void wake();
  base::Task<void> followPhone(PhoneMe phoneMe);
  bool started() const { return store_ != nullptr; }
  bool awake() const { return awake_; }
  bool reachable() const;
  // The relay directory's greeting has been heard on the link followed now (or the phone reaches it).
  bool ready() const { return ready_; }
  const std::optional<std::string>& problem() const { return problem_; }
  bool followsPhone() const { return viaPhone_ != nullptr; }

  // Values of the settings.
  std::optional<std::string> username() const;
  std::string displayName() const { return choice("me_display"); }
  std::string shownName() const;
  std::string presenceMode() const;
  void setPresenceMode(const std::string& mode);

  // The directory's view of the account.
  const std::map<std::string, std::string>& links() const { return links_; }
  const std::map<std::string, std::string>& ways() const { return ways_; }
  const std::vector<Watched>& watched() const { return watched_; }
  const std::vector<Joined>& joined() const { return joined_; }
  bool listed() const { return listed_; }
  void setListed(bool on);
  base::Task<void> forgetEverything();
  base::Task<base::Json> admin(base::Json request);

  // Profile words.
  void setProfile(std::optional<std::string> displayName, std::optional<std::string> bio = std::nullopt,
                  std::optional<std::string> status = std::nullopt);

  // Usernames and lookups.
  static bool goodUsername(const std::string& name);
  static std::string nameKeyOf(const std::string& name);
  base::Task<void> claimUsername(std::string name);
  base::Task<void> releaseUsername();
  std::optional<NameTaken> nameTaken() const;
  base::Task<std::optional<std::string>> heldName();
  base::Task<std::optional<Found>> whois(std::string name);

  // Where usage events go (the app's analytics); nothing is recorded without it.
  std::function<void(const std::string& event, const base::Json& properties)> usage;
  // Work started, without waiting, after every greeting of the directory (the kept lists' pull, the cookie
  // and plugin syncs); each hook's failure is its own.
  std::vector<std::function<void()>> afterHello;
  // Identity moves named by lookup replies go here (the account's move ledger); ignored without it.
  std::function<void(const base::Json& statement)> takeMove;

  // The one way a profile operation asks the directory: the reply, or MeError.
  base::Task<base::Json> _ask(base::Json request, std::string kind,
                              std::optional<std::string> key = std::nullopt, base::Millis wait = kWait);
  void _heard(const base::Json& reply);
  std::size_t _waiting() const { return waiters_.size(); }
  // The words of a failure for the user: a profile error's message, a platform call's message alone.
  static std::string wordsOf(const std::exception& error);

 private:
  struct Waiter {
    std::uint64_t id = 0;
    base::Completer<base::Json> done;
  };

  std::string choice(const std::string& key, const std::string& fallback = {}) const;
  bool flag(const std::string& key) const { return choice(key) == "on"; }
  void set(const std::string& key, const std::string& value);
  void setFlag(const std::string& key, bool on) { set(key, on ? "on" : "off"); }
  void record(const std::string& event, const base::Json& properties = base::Json::object());
  void notify() { notifyListeners(); }

  bool inUse() const;
  void attach();
  void onState();
  void hello();
  void heardHello(const base::Json& reply);
  void heardLinked(const base::Json& reply);
  void heardJoined(const base::Json& reply);
  void heardTirls(const base::Json& reply);
  void heardTirlsGifts(const base::Json& reply);
  void sayWatchList();
  base::Task<void> listViaPhone(bool on, bool before);
  void complete(const std::string& key, const base::Json& reply);
  void failWaiter(const std::string& key, const std::string& message);
  void heardErr(const base::Json& reply);
  void list(bool on);
  void read();
  void write();
  bool sayNow(const base::Json& request);

  // Usernames.
  std::map<std::string, std::string> namesKept() const;
  std::vector<std::string> givenUpAt() const;
  void noteGivenUp(bool given);
  base::Task<void> relayGreeted(std::string address);
  base::Task<std::optional<HeldName>> held();
  base::Task<std::optional<HeldName>> readHeld();
  base::Task<std::optional<Found>> lookUp(std::string name);
  base::Task<std::optional<Found>> queuedLookUp(std::string name, base::Task<void> before);
  base::Task<void> afterLookUp(std::string name, base::Task<std::optional<Found>> lookup);

  // Credit fields of the directory's replies.
  void takeTirls(const base::Json& reply);
  void takeLocked(const base::Json& locked);

  base::Clock& clock_;
  std::unique_ptr<base::Lifetime> lifetime_;
  MeStore* store_ = nullptr;
  CarrierOf carrierOf_;
  Want want_;
  NetHooks net_;
  bool awake_ = false;
  DirectoryLink* carrier_ = nullptr;
  base::Subscription replies_;
  base::Subscription stateWatch_;
  base::Subscription netWatch_;
  std::map<std::string, std::string> links_;
  bool listed_ = false;
  std::vector<Watched> watched_;
  std::vector<Joined> joined_;
  std::map<std::string, std::string> ways_;
  bool ready_ = false;
  std::map<std::string, Waiter> waiters_;
  std::uint64_t nextWaiter_ = 1;
  PhoneMe viaPhone_;
  std::optional<std::string> problem_;
  std::map<std::string, base::Task<std::optional<Found>>> lookups_;
  base::Task<void> lookupTail_;
  std::optional<base::Task<std::optional<HeldName>>> heldRead_;
  bool greeting_ = false;
};

}  // namespace me
