#pragma once

#include "app/net/service/net_ground.h"
#include "base/stream.h"

namespace core {
class AppState;
class Sms;
}  // namespace core

namespace desktop {

// The network's ground on this computer: the app's settings, and the identity, signing, peers and secrets
// the facade's backend keeps; a new people list kept there makes the network read its peers again. Which
// peers are friends comes from the people services once they run; until then none are.
class AppNetGround : public net::NetGround {
 public:
  AppNetGround(core::AppState& state, core::Sms& sms);

  std::string choice(const std::string& key, const std::string& fallback) const override;
  void set(const std::string& key, const std::string& value) override;
  void keep(const std::string& key, const std::string& value) override;
  bool pairedElsewhere() const override;
  base::Task<net::GroundIdentity> identity() override;
  base::Task<base::Bytes> sign(base::Bytes message) override;
  base::Task<std::vector<net::GroundPeer>> peers() override;
  base::Task<std::set<std::string>> friendsAmong(std::vector<std::string> peerIds) override;
  base::Task<std::optional<std::string>> secretRead(std::string name) override;
  base::Task<void> secretKeep(std::string name, std::string value) override;

 private:
  core::AppState& state_;
  core::Sms& sms_;
  base::Subscription prefsHeard_;
};

}  // namespace desktop
