#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/people/buddies.h"
#include "app/doviridaz/people/people_link.h"
#include "app/doviridaz/vouches/vouches.h"
#include "base/clock.h"
#include "base/task.h"

namespace doviridaz {

// How vouches travel: a new vouch to the friend it is for, the vouches this account holds carried to every
// friend (batched, and only when something changed), and the vouches it gave copied to its own devices.
// The people service hands it the envelopes of kinds "vouch", "vouch-mine" and the carried keys of "buddy".
class VouchExchange : public core::Notifier {
 public:
  using Signer = Vouches::Signer;
  static constexpr std::chrono::milliseconds kCarryWait{180'000};
  static constexpr std::int64_t kHourMs = 3'600'000;
  static constexpr std::int64_t kAnswerEveryMs = 30'000;

  VouchExchange(Buddies& buddies, std::shared_ptr<PeopleLink> link, std::shared_ptr<Vouches> store,
                Signer signer, base::Clock& clock = base::Clock::current());

  Vouches& vouches() { return *store_; }
  // Loads the store for the own account and schedules a carry when one is owed.
  void start();
  bool vouchesHere() const { return !link_->remote(); }

  base::Task<void> vouch(Buddy person, bool yes);
  std::optional<std::int64_t> vouchRunsOut(const Buddy& person);
  std::vector<Buddy> vouchersOf(const std::optional<Buddy>& person) const;
  base::Task<void> hideVouches(bool hide);
  base::Task<void> syncVouches(bool ask = false, bool keep = true);
  base::Task<void> carryNow();
  void carrySoon(std::optional<std::chrono::milliseconds> delay = std::nullopt);
  bool carryPending() const { return carryTimer_.isActive(); }
  base::OrderedJson carryBody(const std::string& friendId) const;
  std::string carryHash() const;
  void dropVouches(const std::string& id);
  bool askedOwnVouches() const { return askedOwn_; }

  // Handlers of envelopes the people service routes here.
  void heardVouch(const std::string& senderId, const base::Json& body);
  void heardCarried(const Buddy& person, const base::Json& body);
  // What a "vouch-mine" from this account did: whether it took vouches and whether it was a request.
  struct OwnHeard {
    bool took = false;
    bool asked = false;
  };
  OwnHeard heardOwn(const std::string& from, const base::Json& body);

 private:
  void carryIfOwed();
  bool nothingToCarry() const;
  std::optional<std::string> friendKey(const std::string& id) const;
  std::int64_t now() const { return clock_.epochMs(); }

  Buddies& buddies_;
  std::shared_ptr<PeopleLink> link_;
  std::shared_ptr<Vouches> store_;
  Signer signer_;
  base::Clock& clock_;
  base::Timer carryTimer_;
  std::map<std::string, std::vector<std::int64_t>> heardAt_;
  bool askedOwn_ = false;
  std::optional<std::int64_t> syncAt_;
};

}  // namespace doviridaz
