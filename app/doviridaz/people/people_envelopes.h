#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/friends/friend_requests.h"
#include "app/doviridaz/people/buddies.h"
#include "app/net/service/net.h"

namespace doviridaz {

class FriendHomes;
class ProfileExchange;
class VouchExchange;

// The people service's receiving half: a "hello" from someone whose key is not known becomes a friend
// request (or the answer to one), and sealed "buddy" envelopes from known people move their standing. A
// greeting counts only when the key it carries is the sender's own: an id is never believed on its word.
class PeopleEnvelopes {
 public:
  PeopleEnvelopes(Buddies& buddies, FriendRequests& requests, std::shared_ptr<FriendRequestsPort> port);

  // The handlers of profiles, homes and vouches; until given, those kinds pass by and a "buddy" body moves
  // only the standing, name and bio.
  void serve(ProfileExchange* profile, FriendHomes* homes, VouchExchange* vouches);

  // Listens to the network's received envelopes and its switchboard's greetings from strangers, and keeps
  // the relay link wanted so that requests reach an account without friends.
  void attach(net::Net& net);

  // The background checks: requests this user sent go again and received ones are checked with the
  // directory, 15 s after start and then every 300 s. On a desktop whose people are the phone's, the list
  // is fetched from it at once and every 20 s instead.
  void startChecks(base::Clock& clock = base::Clock::current());
  base::Task<void> check();
  static constexpr base::Millis startWait{15'000};
  static constexpr base::Millis checkEvery{300'000};
  static constexpr base::Millis phoneEvery{20'000};

  base::Task<void> greeting(std::string from, net::Envelope envelope);
  // A sealed envelope from a known account; other kinds pass by. A "moved" one counts sealed or not: a move
  // comes from the new identity, which the friend does not know yet.
  void sealed(const std::string& from, const net::Envelope& envelope);
  void heardMove(const net::Envelope& envelope);

  // The notification sound; silent until the app gives one.
  std::function<void()> sound;

  // Readers of the outside bodies, exposed for the fuzz target: none for anything of the wrong shape.
  struct Ask {
    std::string username;
    std::string key;
    std::string name;
    std::string bio;
  };
  static std::optional<Ask> readAsk(const base::Json& body, const std::string& from);
  static bool goodUsername(std::string_view name);

 private:
  void follow(net::Net& net);
  void heardBuddy(const std::string& from, const base::Json& body);
  base::Task<void> answerFriend(Buddy person);
  base::Task<void> acceptAsked(Buddy person);

  Buddies& buddies_;
  FriendRequests& requests_;
  std::shared_ptr<FriendRequestsPort> port_;
  ProfileExchange* profile_ = nullptr;
  FriendHomes* homes_ = nullptr;
  VouchExchange* vouches_ = nullptr;
  net::Switchboard* followed_ = nullptr;
  base::Subscription strangers_;
  base::Subscription changes_;
  base::Timer firstCheck_;
  base::Timer checks_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
