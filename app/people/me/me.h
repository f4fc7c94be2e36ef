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
#include "app/people/me/cosmetics.h"
#include "app/people/me/directory_link.h"
#include "app/people/me/locked_tirls.h"
#include "app/people/me/me_error.h"
#include "app/people/me/own_link.h"
#include "app/people/me/profile_pictures.h"
#include "base/bytes.h"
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

// The asked ids and usernames (lower case) whose phone number the directory has verified.
struct Verified {
  std::set<std::string> ids;
  std::set<std::string> names;
};

// The Discord account a sign-in linked.
struct SignedInWith {
  std::map<std::string, std::string> about;
  std::string handle;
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
  // Undoes start: lets go of the store, the network and the link, and ends the work under way over them
  // (a waiting ask ends cancelled), so that nothing reaches a store its owner has freed and a later
  // start begins afresh.
  void stop();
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

  // Watch list, linked accounts and codes.
  static constexpr std::size_t kMostWatched = 5'000;
  int addWatch(const std::string& network, const std::vector<std::string>& handles);
  void removeWatch(const Watched& entry);
  base::Task<int> importFollows(std::string network);
  int unseen() const;
  void markSeen();
  static std::vector<std::string> split(const std::string& text);
  std::map<std::string, std::string> accounts() const;
  std::optional<std::string> number() const;
  bool texts() const;
  base::Task<std::string> signInAddress(std::string network);
  base::Task<std::optional<SignedInWith>> signInWith(
      std::function<base::Task<bool>(std::string address)> open);
  base::Task<void> unlink(std::string network);
  base::Task<std::string> textCode(std::string number);
  base::Task<void> tryCode(std::string number, std::string code);
  base::Task<base::Json> check(std::string network, std::string handle);
  base::Task<std::string> proofCode(std::string network, std::string handle);
  base::Task<base::Json> referral();
  base::Task<base::Json> claimReferral(std::string code);

  // The sealed copies the relay keeps, and the account's keys. Secrets are read through `secretRead`
  // (the platform's secret store); without it the device holds no account.
  std::function<base::Task<std::optional<std::string>>(std::string name)> secretRead;
  base::Task<void> curlKeep(base::Json map);
  base::Task<std::optional<base::Json>> curlKept(bool strict = false);
  base::Task<bool> curlReady();
  base::Task<std::optional<base::Json>> kept();
  base::Task<std::optional<base::Bytes>> mineKey();
  static base::Bytes mineKeyOf(const std::vector<std::string>& words);
  static base::Bytes curlKeyOf(const std::vector<std::string>& words);

  // The profile's pieces ("words", "picture", "banner"), their stamps and their sync.
  static const std::vector<std::string>& pieces();
  std::int64_t ownAt(const std::string& piece) const;
  std::vector<base::Json> ownPieces(const std::string& piece) const;
  bool takeOwn(const std::string& piece, std::int64_t at, const base::Json& body);
  base::Stream<std::string>& ownChanged() { return ownChanged_; }
  void _changedHere(const std::string& piece);
  base::Json _ownWords() const;
  std::map<std::string, std::string> _choicesKept() const;
  base::Task<void> syncOwnWords();
  void _keepPast(const std::vector<std::string>& list);

  // Profile words.
  void setProfile(std::optional<std::string> displayName, std::optional<std::string> bio = std::nullopt,
                  std::optional<std::string> status = std::nullopt);
  std::string bio() const { return choice("me_bio"); }
  std::string status() const { return choice("me_status"); }
  bool shareLinks() const { return flag("me_share_links"); }
  void setShareLinks(bool on);
  std::vector<OwnLink> ownLinks() const;
  void setOwnLinks(const std::vector<OwnLink>& links);

  // Pictures.
  std::string picture() const { return choice("me_picture"); }
  std::string pictureSharp() const;
  std::string pictureOwn() const;
  std::vector<std::string> picturesPast() const;
  std::string banner() const { return choice("me_banner"); }
  void setPicture(const std::optional<ProfilePicture>& picture);
  void setBanner(const std::optional<std::string>& banner);
  void forgetPast(const std::string& picture);

  // Cosmetics.
  Cosmetics cosmetics() const;
  void setCosmetics(const Cosmetics& cosmetics);
  std::vector<std::string> choicesFor(const Cosmetic& piece) const;
  void setChoicesFor(const Cosmetic& piece, const std::vector<std::string>& options);
  std::string wornIdOf(const Cosmetic& piece) const;
  base::Task<void> buy(std::string item);

  // Verified numbers and special badges.
  base::Task<Verified> badges(std::vector<std::string> ids, std::vector<std::string> names);
  // The special-badges store's listener: asked ids, asked names, badge lists by id and by name, shown badge
  // by id and by name.
  using BadgesHeard = std::function<void(const std::vector<std::string>&, const std::vector<std::string>&,
                                         const std::map<std::string, std::vector<std::string>>&,
                                         const std::map<std::string, std::vector<std::string>>&,
                                         const std::map<std::string, std::string>&,
                                         const std::map<std::string, std::string>&)>;
  BadgesHeard badgesHeard;
  base::Task<void> setShowcase(std::string badge);

  // Credit.
  std::int64_t tirls() const;
  std::vector<std::string> special() const;
  std::vector<std::string> gifted() const;
  std::vector<std::string> owned() const;
  std::optional<std::string> showcase() const;
  std::vector<std::string> packs() const;
  std::vector<std::string> held() const;
  std::optional<LockedTirls> locked() const;
  core::Observed<std::vector<TirlsGift>>& gifts() { return gifts_; }
  std::optional<bool> askTirls();
  void tirlsNow(std::int64_t n);
  void _takeTirls(const base::Json& reply);
  void _takeLocked(const base::Json* value);
  void _gave(const std::vector<TirlsGift>& gifts);
  std::vector<TirlsGift> takeGifts();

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
  // Waits under `key` for at most `wait`; fails with `late` when the time runs out.
  base::Task<base::Json> awaitReply(std::string key, base::Millis wait, std::string late);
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
  base::Task<std::optional<HeldName>> _held();
  base::Task<std::optional<HeldName>> readHeld();
  base::Task<std::optional<Found>> lookUp(std::string name);
  base::Task<std::optional<Found>> queuedLookUp(std::string name, base::Task<void> before);
  base::Task<void> afterLookUp(std::string name, base::Task<std::optional<Found>> lookup);

  // Kept copies.
  base::Task<std::optional<base::Bytes>> curlKey();
  base::Task<std::optional<std::vector<std::string>>> keptWords();
  base::Task<base::Json> readCurl();
  std::optional<base::Bytes> keptKey();

  void keepPastAround(const std::string& before);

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
  std::optional<base::Bytes> curlKey_;
  base::Stream<std::string> ownChanged_;
  std::optional<std::string> showcase_;
  std::optional<std::int64_t> tirls_;
  std::optional<std::vector<std::string>> special_;
  std::optional<std::vector<std::string>> gifted_;
  std::optional<std::vector<std::string>> owned_;
  bool lockedTaken_ = false;
  std::optional<LockedTirls> locked_;
  core::Observed<std::vector<TirlsGift>> gifts_{{}};
  std::optional<base::Task<base::Json>> curlRead_;
};

// The summary line of the "Friends joining" settings section.
std::string friendsSummary(const Me& me);

}  // namespace me
