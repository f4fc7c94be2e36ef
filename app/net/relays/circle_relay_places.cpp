#include "app/net/relays/circle_relay_places.h"

#include <set>

namespace net {

CircleRelayPlaces::CircleRelayPlaces(Check check, Granted granted, base::Clock& clock)
    : check_(std::move(check)), granted_(std::move(granted)), clock_(clock) {}

CircleRelayPlaces& CircleRelayPlaces::instance() {
  // The circles service names the relays each circle accepted; until it is wired in, no relay is granted.
  static CircleRelayPlaces* shared =
      new CircleRelayPlaces([](const std::string& address) { return checkRelay(address); }, {});
  return *shared;
}

std::vector<GrantedRelay> CircleRelayPlaces::granted() const {
  std::vector<GrantedRelay> out;
  std::set<std::string> met;
  // The first circle that granted a relay names it.
  for (auto& relay : granted_ ? granted_() : std::vector<GrantedRelay>{})
    if (met.insert(relay.name).second) out.push_back(std::move(relay));
  return out;
}

base::Task<void> CircleRelayPlaces::refresh() {
  co_await base::boundTo(lifetime_);
  if (running_) co_return;
  running_ = true;
  try {
    const auto relays = granted();
    std::vector<base::Task<RelayCheck>> checks;
    for (const auto& relay : relays)
      checks.push_back(check_(relay.addr));
    bool changed = false;
    for (std::size_t i = 0; i < relays.size(); ++i) {
      RelayCheck check;
      try {
        check = co_await checks[i];
      } catch (const base::Cancelled&) {
        throw;
      } catch (...) {
        check.error = "";
      }
      const auto& relay = relays[i];
      const CircleRelayPlace* old = places_.find(relay.name);
      std::optional<RelayPlace> place = check.ok() ? check.place : std::nullopt;
      if (!check.ok() && old) place = old->place;
      if (!place) {
        if (places_.erase(relay.name)) changed = true;
        continue;
      }
      std::optional<std::int64_t> ms;
      if (check.rtt) ms = check.rtt->count() / 1000;
      places_.set(relay.name,
                  CircleRelayPlace{relay.name, relay.circle, *place, check.ok(), ms, clock_.epochMs()});
      changed = true;
    }
    if (changed) changes_.add(0);
  } catch (...) {
    running_ = false;
    throw;
  }
  running_ = false;
}

std::vector<CircleRelayPlace> CircleRelayPlaces::placed() const {
  std::set<std::string> names;
  for (const auto& relay : granted())
    names.insert(relay.name);
  std::vector<CircleRelayPlace> out;
  for (const auto& [name, place] : places_)
    if (names.contains(name)) out.push_back(place);
  return out;
}

void CircleRelayPlaces::addListener() {
  if (listeners_++ > 0) return;
  refresh().whenDone([] {});
  timer_ = base::Timer::periodic(
      period, [this] { refresh().whenDone([] {}); }, clock_);
}

void CircleRelayPlaces::removeListener() {
  if (listeners_ == 0) return;
  if (--listeners_ == 0) timer_.cancel();
}

}  // namespace net
