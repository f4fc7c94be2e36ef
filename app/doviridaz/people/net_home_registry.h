#pragma once

#include <functional>
#include <string>

#include "app/doviridaz/people/home_registry.h"
#include "app/net/homes/homes.h"

namespace doviridaz {

// The network's home registry as the people service sees it. Whether the relay passes envelopes on is
// asked of the relay link, which the network hands in; without one the relay is taken not to.
class NetHomeRegistry : public HomeRegistry {
 public:
  NetHomeRegistry(net::Homes& homes, std::string signerId, std::function<bool()> relayTalks = {})
      : homes_(homes), signerId_(std::move(signerId)), relayTalks_(std::move(relayTalks)) {}

  std::optional<net::HomeRecord> own() const override { return homes_.record(); }
  std::string signerId() const override { return signerId_; }
  void give(const base::Json& record) override { homes_.give(record); }
  void forget(const std::string& accountId) override { homes_.forget(accountId); }
  bool namesHere(const std::vector<std::string>& addresses) const override {
    return homes_.namesHere(addresses);
  }
  bool sameNetwork(const std::vector<std::string>& addresses) const override {
    return homes_.sameNetwork(addresses);
  }
  bool onOfficial() const override { return homes_.onOfficial(); }
  bool sameNetworkHost(const std::string& host) const override { return homes_.sameNetworkHost(host); }
  bool relayTalks() const override { return relayTalks_ && relayTalks_(); }
  void setBeforeLeaving(std::function<base::Task<void>()> hook) override {
    homes_.beforeLeaving = std::move(hook);
  }

 private:
  net::Homes& homes_;
  std::string signerId_;
  std::function<bool()> relayTalks_;
};

}  // namespace doviridaz
