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

// The people service's receiving half: a "hello" from someone whose key is not known becomes a friend
// request (or the answer to one), and sealed "buddy" envelopes from known people move their standing. A
// greeting counts only when the key it carries is the sender's own: an id is never believed on its word.
class PeopleEnvelopes {
 public:
  PeopleEnvelopes(Buddies& buddies, FriendRequests& requests, std::shared_ptr<FriendRequestsPort> port);

  // Listens to the network's received envelopes and its switchboard's greetings from strangers, and keeps
  // the relay link wanted so that requests reach an account without friends.
  void attach(net::Net& net);

  base::Task<void> greeting(std::string from, net::Envelope envelope);
  // A sealed envelope from a known account; other kinds pass by.
  void sealed(const std::string& from, const net::Envelope& envelope);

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
  net::Switchboard* followed_ = nullptr;
  base::Subscription strangers_;
  base::Subscription changes_;
  base::Lifetime lifetime_;
};

}  // namespace doviridaz
