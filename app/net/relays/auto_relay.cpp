#include "app/net/relays/auto_relay.h"

#include "app/net/service/net.h"

namespace net {

AutoRelay::AutoRelay(Net& net, OfficialRelays& relays, std::vector<std::string> siteHosts, base::Clock& clock)
    : net_(net), relays_(relays), siteHosts_(std::move(siteHosts)), clock_(clock) {}

AutoRelay& AutoRelay::instance() {
  static AutoRelay* shared = new AutoRelay(Net::instance(), OfficialRelays::instance());
  return *shared;
}

void AutoRelay::start(Busy busy) {
  if (started_) return;
  started_ = true;
  busy_ = std::move(busy);
  first_ = base::Timer(
      firstLook,
      [this] {
        look().whenDone([] {});
        periodic_ = base::Timer::periodic(
            every, [this] { look().whenDone([] {}); }, clock_);
      },
      clock_);
}

bool AutoRelay::on() const {
  return net_.recall("net_hub_auto").empty() || net_.recall("net_hub_auto") == "on";
}

bool AutoRelay::mayLook() const {
  return on() && net_.hub() && !(busy_ && busy_());
}

base::Task<std::optional<OfficialRelay>> AutoRelay::look() {
  co_await base::boundTo(lifetime_);
  if (running_ || !mayLook()) co_return std::nullopt;
  running_ = true;
  std::optional<OfficialRelay> moved;
  try {
    co_await relays_.refresh();
    const auto& table = relays_.table();
    std::optional<OfficialRelay> best;
    if (mayLook())
      best = fasterRelay(
          net_.hubUrl(), [this](const OfficialRelay& r) { return relays_.statusOf(r); }, table, siteHosts_);
    if (best) {
      const auto previous = officialRelayAt(net_.hubUrl(), table, siteHosts_);
      // The main relay is the built-in default wherever the deployment's table and default agree.
      const bool main = !table.empty() && table.front() == *best && best->hub == Net::homeHub();
      // GCC 12 mishandles temporaries of a conditional inside a co_await's arguments, so the address is
      // named.
      std::string address;
      if (!main) address = best->hub;
      co_await net_.setHub(std::move(address));
      const auto bestStatus = relays_.statusOf(*best);
      std::string text = "Moved to the relay in " + best->city + ", the fastest from here (" +
                         std::to_string(bestStatus && bestStatus->ms ? *bestStatus->ms : 0) + " ms";
      if (previous) {
        const auto was = relays_.statusOf(*previous);
        text += ", " + previous->city + " " + (was && was->ms ? std::to_string(*was->ms) : std::string("–")) +
                " ms";
      }
      text += ")";
      net_.note(text);
      moved = best;
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    moved.reset();
  }
  running_ = false;
  co_return moved;
}

}  // namespace net
