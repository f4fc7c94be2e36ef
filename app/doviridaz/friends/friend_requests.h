#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/doviridaz/friends/friend_requests_port.h"
#include "app/doviridaz/people/buddies.h"
#include "base/clock.h"
#include "base/task.h"

namespace doviridaz {

enum class BuddyLookup { nobody, you, someone, elsewhere };

// What this user starts on a person: asking, accepting, declining, removing, blocking and looking a
// username up, and the background resending and checking of requests. Failures the user sees are
// zelko::Failure sentences; nothing is stored or sent before the checks of a request have passed.
// People on other relays are found through the network's home registry; without one they are refused. On
// a desktop whose people live on the linked phone, every operation is the phone's.
class FriendRequests {
 public:
  FriendRequests(Buddies& buddies, std::shared_ptr<FriendRequestsPort> port,
                 base::Clock& clock = base::Clock::current());

  base::Task<Buddy> add(std::string handle, std::optional<std::string> keyPrefix = std::nullopt);
  base::Task<Buddy> accept(Buddy person);
  base::Task<void> decline(Buddy person);
  base::Task<void> remove(Buddy person);
  base::Task<void> block(std::string id, std::string username, std::string key = "");
  base::Task<void> unblock(Buddy person);
  base::Task<BuddyLookup> lookup(std::string handle);
  base::Task<int> askAgain();
  base::Task<int> checkRequests();
  // On a desktop whose people live on the phone: fetches the list, telling the phone the stamp of the one
  // held; elsewhere nothing.
  base::Task<void> refreshFromOwner();

  std::string busyWords(std::string_view username, std::optional<std::int64_t> freesBy) const;
  // The found id begins with the prefix and the found key really gives that id.
  static bool keyMatches(const FoundAccount& found, std::string_view prefix);

 private:
  struct Check {
    bool refused = false;
    std::string said;
  };
  base::Task<Check> lookUpWhy(std::string username, std::string id);
  base::Task<std::optional<std::string>> lookUpOwn(Buddy person);
  bool mayLookUp(const std::string& key);
  base::Task<bool> sendAsk(Buddy person, std::string ownKey);
  base::Task<bool> sendState(std::string id, std::string state);
  // One request to the device that keeps the people, taking the whole list it may send back.
  base::Task<base::Json> askOwner(base::Json request);
  base::Task<Buddy> askOwnerFor(base::Json request);
  struct Found {
    FoundAccount account;
    std::string username;
    std::optional<base::OrderedJson> home;
  };
  base::Task<Found> findOnRelay(std::string name, std::string host);

  Buddies& buddies_;
  std::shared_ptr<FriendRequestsPort> port_;
  base::Clock* clock_;
  std::map<std::string, std::int64_t> lookedUpAt_;  // id ":" username -> epoch ms of the last answer
  std::string listText_;
  std::optional<std::string> stamp_;
};

}  // namespace doviridaz
