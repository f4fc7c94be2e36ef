#pragma once

#include <memory>

#include "app/doviridaz/friends/friend_requests.h"
#include "app/doviridaz/people/buddies.h"
#include "app/people/service/people_service.h"

namespace doviridaz {

// The people screens' service over this device's people store and friend requests. It counts as
// available only once this account's identity is known, so the screens offer no control that could
// only fail; what it does not cover yet (vouches, groups, reports, moves) answers as the absent service.
class StorePeopleService : public people::PeopleService {
 public:
  StorePeopleService(Buddies& buddies, std::shared_ptr<FriendRequestsPort> port);

  bool available() const override { return port_->me().has_value(); }
  std::vector<people::Buddy> friends() const override { return shown(buddies_.shownFriends()); }
  std::vector<people::Buddy> requests() const override { return shown(buddies_.requests()); }
  std::vector<people::Buddy> asked() const override { return shown(buddies_.asked()); }
  std::vector<people::Buddy> known() const override { return shown(*buddies_.people()); }
  std::vector<people::Buddy> blocked() const override { return shown(buddies_.blocked()); }
  std::optional<std::string> ownUsername() const override;
  std::optional<std::string> ownAccountId() const override;
  bool unreached(const people::Buddy& buddy) const override;
  std::string unreachedWhy(const people::Buddy& buddy) const override;
  std::optional<std::string> safetyNumber(const people::Buddy& buddy) const override;

  base::Task<people::BuddyLookup> lookup(std::string handle) override;
  base::Task<people::Buddy> add(std::string handle) override;
  base::Task<people::Buddy> addByLink(std::string handle, std::optional<std::string> keyPrefix) override;
  base::Task<void> accept(people::Buddy buddy) override;
  base::Task<void> decline(people::Buddy buddy) override;
  base::Task<void> remove(people::Buddy buddy) override;
  base::Task<void> block(people::Buddy buddy) override;
  base::Task<void> unblock(people::Buddy buddy) override;

  static people::Buddy shown(const Buddy& person);

 private:
  static std::vector<people::Buddy> shown(const std::vector<Buddy>& list);
  // The stored record for a screen's person; a person the store no longer holds fails with a sentence.
  Buddy stored(const people::Buddy& buddy) const;

  Buddies& buddies_;
  std::shared_ptr<FriendRequestsPort> port_;
  FriendRequests requests_;
  core::Notifier::Listening listening_;
};

}  // namespace doviridaz
