#include "app/net/sealing/forward_secrecy.h"
#include "app/net/service/net.h"

namespace net {

bool Net::on() const {
  return choice("net_on", "on") == "on";
}

// Tunnels, hops and the VPN are not in this build, so nothing sends the app's traffic another way out.
bool Net::directChosen() const {
  return choice("net_direct", "") != "off";
}

base::Task<void> Net::apply() {
  co_await base::boundTo(lifetime_);
  Switchboard* board = switchboard_.get();
  if (!board) co_return;
  if (!on() || peers_.empty()) {
    if (wants_.empty() || board->off().contains("hub")) {
      co_await board->stop();
    } else {
      for (Carrier* c : board->carriers()) {
        try {
          if (c->id() == "hub")
            co_await c->start();
          else
            co_await c->stop();
        } catch (const base::Cancelled&) {
          throw;
        } catch (...) {
        }
      }
    }
  } else {
    co_await board->start();
    if (hub_) {
      std::vector<std::string> ids;
      for (const auto& [id, peer] : peers_)
        ids.push_back(id);
      ids.insert(ids.end(), watched_.begin(), watched_.end());
      hub_->watch(ids);
    }
  }
}

base::Task<void> Net::setOn(bool on) {
  co_await base::boundTo(lifetime_);
  set("net_on", on ? "on" : "off");
  co_await apply();
  notify();
}

base::Task<void> Net::setRoute(std::string route, bool on) {
  co_await base::boundTo(lifetime_);
  if (route == "p2p") {
    set("net_direct", on ? "on" : "off");
    notify();
    co_return;
  }
  if (route == "lan") co_return;
  if (!switchboard_) co_return;
  auto& off = switchboard_->off();
  if (on)
    off.erase(route);
  else
    off.insert(route);
  std::string stored;
  for (const auto& id : off) {
    if (id == "p2p" || id == "lan") continue;
    if (!stored.empty()) stored += ",";
    stored += id;
  }
  set("net_off", stored);
  if (!on) {
    try {
      co_await switchboard_->switchOff(route);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  co_await apply();
  notify();
}

base::Task<void> Net::want(std::string reason, bool on) {
  co_await base::boundTo(lifetime_);
  const bool changed = on ? wants_.insert(reason).second : wants_.erase(reason) > 0;
  if (changed) co_await apply();
}

void Net::setPostQuantum(bool on) {
  keep("fs_pq", on ? "on" : "off");
  if (secrecy_) secrecy_->setPqPreferred(on);
  notify();
}

void Net::setPush(std::optional<base::Json> push) {
  push_ = push;
  if (hub_) hub_->setPush(std::move(push));
}

void Net::setMode(std::string mode) {
  mode_ = mode;
  if (hub_) hub_->setMode(mode_);
}

}  // namespace net
