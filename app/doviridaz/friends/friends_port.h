#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/net/switchboard/transport_records.h"
#include "base/stream.h"
#include "base/task.h"

namespace doviridaz {

// How a friend envelope goes out: metered carriers allowed, only some carriers, sealed or plain.
struct FriendSend {
  bool metered = false;
  std::optional<std::set<std::string>> only;
  bool sealed = true;
};

// The one place friend messaging touches the network, the facade's rows and states and the people store.
// Every default answers as when that service is missing: nothing received, no internet, nobody known,
// nothing sent ("the routes are not set up"), no rows, no states, no own devices.
class FriendsPort {
 public:
  virtual ~FriendsPort() = default;

  // Received envelopes (buffered until the first listener) and the ids peers acknowledged.
  virtual base::Stream<net::Received>& received() { return received_; }
  virtual base::Stream<std::string>& acked() { return acked_; }
  // Network changes; listeners re-read what they need.
  virtual base::Stream<int>& changes() { return changes_; }

  virtual bool internet() { return false; }
  virtual std::optional<net::Peer> peer(const std::string& /*id*/) const { return std::nullopt; }
  // The sender is one of this account's own devices.
  virtual bool isMine(const net::Peer& /*peer*/) const { return false; }
  // The people store knows someone with the id.
  virtual bool knows(const std::string& /*id*/) const { return false; }
  // Whether the network's presence shows the peer online now.
  virtual bool online(const std::string& /*id*/) const { return false; }
  // Whether the relay holds messages waiting for that peer.
  virtual bool waitingAtRelay(const std::string& /*id*/) const { return false; }
  virtual std::string relayAddress() const { return {}; }
  virtual base::Task<net::Delivery> send(net::Peer /*peer*/, net::Envelope envelope, FriendSend /*how*/) {
    co_return net::Delivery{envelope.id(), std::nullopt, std::nullopt, false, {"the routes are not set up"}};
  }

  // Rows of texts.
  virtual base::Task<std::int64_t> storeOut(std::string /*address*/, std::string /*text*/,
                                            std::int64_t /*at*/, std::string /*mid*/,
                                            std::optional<std::string> /*state*/) {
    co_return 0;
  }
  virtual base::Task<void> rowState(std::int64_t /*row*/, std::string /*state*/) { co_return; }
  virtual base::Task<void> dropRow(std::int64_t /*row*/) { co_return; }
  virtual base::Task<std::optional<std::int64_t>> storeIn(std::string /*address*/, std::string /*text*/,
                                                          std::int64_t /*at*/, std::string /*mid*/,
                                                          bool /*fresh*/) {
    co_return std::nullopt;
  }
  // Conversation states and friendships.
  virtual base::Task<std::vector<core::E2eState>> states() { co_return std::vector<core::E2eState>{}; }
  virtual base::Task<void> setFriend(std::string /*address*/, std::string /*state*/) { co_return; }
  virtual base::Task<std::optional<core::E2eState>> offerKeys(std::string /*address*/) {
    co_return std::nullopt;
  }
  virtual base::Task<std::optional<std::map<std::string, std::int64_t>>> readMarks() {
    co_return std::nullopt;
  }
  virtual base::Task<bool> keepReadMark(std::string /*address*/, std::int64_t /*at*/) { co_return false; }

  // To this account's other devices, `tag` "kept", "live" or empty. Until the network has the account's own
  // room, nothing reaches them.
  virtual base::Task<net::Delivery> sendMine(net::Envelope envelope, std::string /*tag*/, bool /*hubOnly*/,
                                             bool /*relay*/) {
    co_return net::Delivery{
        envelope.id(), std::nullopt, std::nullopt, false, {"not in the account's own room"}};
  }

  // Tells the friend's typing to the typing display.
  virtual void typing(const std::string& /*address*/, const std::string& /*id*/, bool /*on*/,
                      std::int64_t /*at*/) {}
  virtual void sound() {}

 protected:
  base::Stream<net::Received> received_;
  base::Stream<std::string> acked_;
  base::Stream<int> changes_;
};

// The service's settings: `set` tells listeners, `keep` does not. Absent settings store nothing.
class FriendsSettings {
 public:
  virtual ~FriendsSettings() = default;
  virtual std::string choice(const std::string& key, const std::string& fallback) const = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  virtual void keep(const std::string& key, const std::string& value) = 0;
};

}  // namespace doviridaz
