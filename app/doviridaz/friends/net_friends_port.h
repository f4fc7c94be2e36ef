#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "app/core/facade/sms.h"
#include "app/doviridaz/friends/friends_port.h"
#include "app/doviridaz/people/buddies.h"
#include "app/net/service/net.h"

namespace doviridaz {

// Friend messaging over the app's network service, the facade's rows and states, and the people store.
// Username conversations come from the people store: each person with a key is a sealed conversation
// "@name" whose friendship is the person's standing; the facade's own states are taken as they are.
class NetFriendsPort : public FriendsPort {
 public:
  NetFriendsPort(net::Net& net, core::Sms& sms, Buddies& buddies);
  ~NetFriendsPort() override;

  base::Stream<net::Received>& received() override;
  base::Stream<std::string>& acked() override;
  base::Stream<int>& changes() override { return changes_; }

  bool internet() override;
  std::optional<net::Peer> peer(const std::string& id) const override { return net_.byId(id); }
  bool isMine(const net::Peer& peer) const override;
  bool knows(const std::string& id) const override { return buddies_.byId(id).has_value(); }
  bool online(const std::string& id) const override;
  bool waitingAtRelay(const std::string& id) const override;
  std::string relayAddress() const override { return net_.hubUrl(); }
  base::Task<bool> probe() override;
  base::Task<net::Delivery> send(net::Peer peer, net::Envelope envelope, FriendSend how) override;
  // Through the network's own room and its ordinary routes to the account's other devices.
  base::Task<net::Delivery> sendMine(net::Envelope envelope, std::string tag, bool hubOnly,
                                     bool relay) override;

  base::Task<std::int64_t> storeOut(std::string address, std::string text, std::int64_t at, std::string mid,
                                    std::optional<std::string> state) override;
  base::Task<void> rowState(std::int64_t row, std::string state) override;
  base::Task<void> dropRow(std::int64_t row) override;
  base::Task<std::optional<std::int64_t>> storeIn(std::string address, std::string text, std::int64_t at,
                                                  std::string mid, bool fresh) override;
  base::Task<std::vector<core::E2eState>> states() override;
  base::Task<void> setFriend(std::string address, std::string state) override;
  base::Task<std::optional<core::E2eState>> offerKeys(std::string address) override;
  base::Task<std::optional<std::map<std::string, std::int64_t>>> readMarks() override;
  base::Task<bool> keepReadMark(std::string address, std::int64_t at) override;

  base::Task<std::vector<PastConversation>> history(std::optional<std::int64_t> since,
                                                    std::optional<std::int64_t> before) override;
  base::Task<void> keepHistory(std::string address, std::vector<PastRow> rows,
                               std::optional<std::int64_t> readAt) override;

  // This account's own devices, as the account service knows them; each hook answers as when the account
  // is not known here until the start-up sets it.
  struct OwnDevices {
    std::function<std::optional<std::pair<std::string, std::string>>()> here;
    std::function<base::Task<std::optional<std::string>>(std::string device, std::string hub)> vouch;
    std::function<base::Task<std::optional<std::vector<std::string>>>()> listed;
  };
  OwnDevices own;
  std::optional<std::pair<std::string, std::string>> thisDevice() const override;
  base::Task<std::optional<std::string>> vouch(std::string device, std::string hub) override;
  base::Task<std::optional<std::vector<std::string>>> listedDevices() override;

  // The notification sound, given by the start-up (the sounds live with the looks, above this library).
  std::function<void()> notificationSound;
  void sound() override {
    if (notificationSound) notificationSound();
  }

  // Friends' typing goes to the shared typing display.
  void typing(const std::string& address, const std::string& id, bool on, std::int64_t at) override;

  static constexpr std::size_t maxEarly = 400;

 private:
  void follow();

  net::Net& net_;
  core::Sms& sms_;
  Buddies& buddies_;
  std::deque<net::Received> early_;
  bool listened_ = false;
  net::Switchboard* followed_ = nullptr;
  base::Subscription ackSub_;
  base::Subscription netChanges_;
  core::Notifier::Listening people_;
  base::Lifetime lifetime_;
};

// The username conversations the people store gives: every person with a key, sealed, under "@name".
std::vector<core::E2eState> peopleStates(const std::vector<Buddy>& people);

}  // namespace doviridaz
