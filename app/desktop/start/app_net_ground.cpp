#include "app/desktop/start/app_net_ground.h"

#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/doviridaz/people/buddy_peers.h"
#include "app/doviridaz/start/people_services.h"
#include "app/doviridaz/start/start_people.h"

namespace desktop {

AppNetGround::AppNetGround(core::AppState& state, core::Sms& sms) : state_(state), sms_(sms) {
  prefsHeard_ = sms_.prefsChanged().listen([this](const core::Signal&) { prefs_.add(0); });
}

std::string AppNetGround::choice(const std::string& key, const std::string& fallback) const {
  return state_.choice(key, fallback);
}

void AppNetGround::set(const std::string& key, const std::string& value) {
  state_.set(key, value);
}

void AppNetGround::keep(const std::string& key, const std::string& value) {
  state_.keep(key, value);
}

bool AppNetGround::pairedElsewhere() const {
  return sms_.paired();
}

base::Task<net::GroundIdentity> AppNetGround::identity() {
  core::NetIdentity mine = co_await sms_.netIdentity();
  co_return net::GroundIdentity{mine.id, mine.key};
}

base::Task<base::Bytes> AppNetGround::sign(base::Bytes message) {
  co_return co_await sms_.netSign(std::move(message));
}

base::Task<std::vector<net::GroundPeer>> AppNetGround::peers() {
  std::vector<core::NetPeer> kept = co_await sms_.netPeers();
  std::vector<net::GroundPeer> peers;
  for (auto& peer : kept)
    peers.push_back(net::GroundPeer{peer.address, peer.id, peer.key, std::nullopt});
  co_return peers;
}

base::Task<std::set<std::string>> AppNetGround::friendsAmong(std::vector<std::string> peerIds) {
  doviridaz::PeopleServices* people = doviridaz::runningPeople();
  if (!people) co_return std::set<std::string>{};
  co_return doviridaz::buddyFriends(*people->buddies().people(), peerIds);
}

base::Task<std::optional<std::string>> AppNetGround::secretRead(std::string name) {
  co_return co_await sms_.secretRead(std::move(name));
}

base::Task<void> AppNetGround::secretKeep(std::string name, std::string value) {
  co_await sms_.secretKeep(std::move(name), std::move(value));
}

}  // namespace desktop
