#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/doviridaz/people/buddies.h"
#include "app/doviridaz/people/home_registry.h"
#include "app/doviridaz/people/people_link.h"
#include "app/net/account/move_ledger.h"
#include "base/clock.h"
#include "base/stream.h"
#include "base/task.h"

namespace doviridaz {

// A competing move of a person's identity: the new id and its key (base64).
struct MoveClaim {
  std::string id;
  std::string key;
  bool operator==(const MoveClaim&) const = default;
};

// Where friends live and where they moved: this device's home record told to its friends (on change,
// before leaving a relay and in answer to theirs), the friends' records taken by the newer-record rules,
// and identity moves heard from friends folded into the people list.
class FriendHomes {
 public:
  using Recall = std::function<std::string(const std::string& key)>;
  using Remember = std::function<void(const std::string& key, const std::string& value)>;

  // What folding a moved person away from its old id also clears elsewhere; each may be left empty.
  struct Hooks {
    std::function<void(const std::string& id)> dropVouches;
    std::function<void(const std::string& id)> forgetDevices;
    std::function<void(const std::string& id)> clearGame;
    std::function<void(const std::string& id, const std::string& picture)> keepPicture;
    std::function<base::Task<void>(std::string id, std::string username, std::string key)> block;
  };

  static constexpr std::chrono::milliseconds kTellEvery{2'000};
  static constexpr std::int64_t kAnswerEveryMs = 60'000;
  static constexpr std::size_t kMostFormerIds = 8;

  FriendHomes(Buddies& buddies, std::shared_ptr<PeopleLink> link, Recall recall, Remember remember,
              Hooks hooks = {}, base::Clock& clock = base::Clock::current());

  // The registry in use; none while the network has none. Runs the home-change steps.
  void setRegistry(HomeRegistry* registry);
  void homesChanged();

  // Where a person lives as seen from this device.
  bool elsewhere(const Buddy& person) const;
  bool sameNetwork(const Buddy& person) const;
  bool beyond(const Buddy& person) const { return !sameNetwork(person); }
  bool relayTalks() const;
  bool apart(const Buddy& person) const { return beyond(person) && relayTalks(); }
  std::string relayOf(const Buddy& person) const;
  static std::int64_t homeCount(const Buddy& person);
  static std::string homeHost(const Buddy& person);

  void tellSoon();
  // This device's home record to one friend now.
  base::Task<void> tellHome(std::string id);
  base::Task<bool> tellNext();
  base::Task<void> tellBeforeLeaving();
  std::size_t queued() const { return queue_.size(); }
  // `rec` is kept as it came, in its key order.
  base::Task<void> heardHome(std::string from, base::OrderedJson rec, base::OrderedJson has);
  // The home record of a greeting, when it is good for the sender and newer than the stored one.
  std::optional<base::OrderedJson> homeIn(const base::OrderedJson& body, const std::string& from,
                                          const std::string& key, const std::optional<Buddy>& existing) const;
  static std::optional<base::OrderedJson> newerOf(const std::optional<base::OrderedJson>& a,
                                                  const std::optional<base::OrderedJson>& b);

  void setLedger(net::MoveLedger* ledger);
  void heardMove(const base::Json& body);
  base::Task<int> foldMoves();
  std::vector<MoveClaim> claimsFor(const Buddy& person) const;
  static Buddy claimant(const Buddy& person, const MoveClaim& claim);
  base::Task<void> chooseMove(Buddy person, std::string id);
  struct Told {
    int of = 0;
    int told = 0;
  };
  // `told` holds the ids already told and gains those told now, so a caller may call again with it.
  base::Task<Told> tellMoved(base::OrderedJson statement, std::shared_ptr<std::set<std::string>> told);

  const std::map<std::string, std::int64_t>& told() const { return told_; }
  const std::map<std::string, std::int64_t>& sent() const { return sent_; }
  const std::vector<std::string>& where() const { return where_; }

 private:
  void loadTold(const std::string& id);
  void keepTold();
  void plainOnNetwork();
  std::optional<std::string> contestedOld(const Buddy& person) const;
  std::int64_t now() const { return clock_.epochMs(); }

  Buddies& buddies_;
  std::shared_ptr<PeopleLink> link_;
  Recall recall_;
  Remember remember_;
  Hooks hooks_;
  base::Clock& clock_;
  HomeRegistry* registry_ = nullptr;
  HomeRegistry* homesSeen_ = nullptr;
  net::MoveLedger* ledger_ = nullptr;
  base::Subscription movesSub_;
  std::optional<std::string> toldFor_;
  std::map<std::string, std::int64_t> told_;
  std::map<std::string, std::int64_t> sent_;
  std::vector<std::string> where_;
  std::map<std::string, std::int64_t> toldBack_;
  std::vector<std::string> queue_;
  base::Timer tellTimer_;
};

}  // namespace doviridaz
