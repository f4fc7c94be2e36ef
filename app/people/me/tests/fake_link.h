#pragma once

// A relay link the test drives by hand: its state, what it says, and the replies it hears.

#include <string>
#include <vector>

#include "app/people/me/directory_link.h"
#include "base/main_loop.h"

namespace me::test {

class FakeLink : public DirectoryLink {
 public:
  net::CarrierState state() const override { return state_; }
  base::Stream<net::CarrierState>& stateChanges() override { return states_; }
  base::Stream<base::Json>& replies() override { return replies_; }
  bool say(const base::Json& request) override {
    if (!signedIn) return false;
    sent.push_back(request);
    return true;
  }
  std::string relayAddress() const override { return relay; }

  void setState(net::CarrierState state) {
    state_ = state;
    signedIn = state == net::CarrierState::up;
    states_.add(state);
    base::drain();
  }
  void hear(const base::Json& reply) {
    replies_.add(reply);
    base::drain();
  }
  // The requests said with that "dir", in order.
  std::vector<base::Json> said(const std::string& dir) const {
    std::vector<base::Json> out;
    for (const auto& r : sent)
      if (r.value("dir", "") == dir) out.push_back(r);
    return out;
  }

  bool signedIn = true;
  std::string relay = "ws://relay.test/hub";
  std::vector<base::Json> sent;

 private:
  net::CarrierState state_ = net::CarrierState::up;
  base::Stream<net::CarrierState> states_;
  base::Stream<base::Json> replies_;
};

}  // namespace me::test
