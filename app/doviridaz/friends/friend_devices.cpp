#include "app/doviridaz/friends/friend_devices.h"

#include <algorithm>
#include <cmath>

namespace doviridaz {
namespace {

constexpr const char* kKey = "friend_devices";

bool isDeviceId(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<std::int64_t> integer(const base::Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

FriendDevices::FriendDevices(net::MeStore& store, base::Clock& clock) : store_(store), clock_(clock) {
  read();
}

FriendDevices::Peer* FriendDevices::find(const std::string& account) {
  for (auto& [id, peer] : peers_)
    if (id == account) return &peer;
  return nullptr;
}

std::optional<FriendDevices::Peer> FriendDevices::readPeer(const base::Json& value) {
  if (!value.is_object()) return std::nullopt;
  auto f = value.find("f");
  auto d = value.find("d");
  if (f == value.end() || !integer(*f) || d == value.end() || !d->is_object()) return std::nullopt;
  Peer peer;
  peer.first = *integer(*f);
  for (const auto& [device, at] : d->items())
    if (isDeviceId(device) && integer(at)) peer.devices.emplace_back(device, *integer(at));
  if (auto h = value.find("h"); h != value.end() && h->is_object()) {
    for (const auto& [device, pair] : h->items()) {
      if (!isDeviceId(device) || !pair.is_array() || pair.size() != 2 || !integer(pair[0]) ||
          !pair[1].is_string())
        continue;
      peer.held[device] = Held{*integer(pair[0]), pair[1].get<std::string>()};
    }
  }
  if (auto n = value.find("n"); n != value.end() && n->is_array()) {
    for (const auto& pair : *n) {
      if (!pair.is_array() || pair.size() != 2 || !integer(pair[0]) || !integer(pair[1])) continue;
      peer.notes.emplace_back(*integer(pair[0]), static_cast<int>(*integer(pair[1])));
    }
  }
  return peer;
}

void FriendDevices::read() {
  peers_.clear();
  auto parsed = base::parseJson(store_.choice(kKey, "{}"));
  if (!parsed || !parsed->is_object()) return;
  for (const auto& [id, value] : parsed->items())
    if (auto peer = readPeer(value)) peers_.emplace_back(id, std::move(*peer));
}

void FriendDevices::write() {
  while (peers_.size() > maxAccounts) {
    auto oldest = std::min_element(peers_.begin(), peers_.end(), [](const auto& a, const auto& b) {
      return a.second.first < b.second.first;
    });
    peers_.erase(oldest);
  }
  if (peers_.empty()) {
    store_.set(kKey, "");
    return;
  }
  base::OrderedJson all = base::OrderedJson::object();
  for (const auto& [id, peer] : peers_) {
    base::OrderedJson p = base::OrderedJson::object();
    p["f"] = peer.first;
    base::OrderedJson d = base::OrderedJson::object();
    for (const auto& [device, at] : peer.devices)
      d[device] = at;
    p["d"] = d;
    if (!peer.held.empty()) {
      base::OrderedJson h = base::OrderedJson::object();
      for (const auto& [device, held] : peer.held)
        h[device] = base::OrderedJson::array({held.at, held.replaces});
      p["h"] = h;
    }
    if (!peer.notes.empty()) {
      base::OrderedJson n = base::OrderedJson::array();
      for (const auto& [at, count] : peer.notes)
        n.push_back(base::OrderedJson::array({at, count}));
      p["n"] = n;
    }
    all[id] = p;
  }
  store_.set(kKey, all.dump());
}

NewDeviceNote FriendDevices::note(Peer& peer, std::int64_t at) {
  if (!peer.notes.empty() && std::llabs(peer.notes.back().first - at) < dayMs) {
    auto& last = peer.notes.back();
    last.second += 1;
    return NewDeviceNote{last.first, last.second};
  }
  peer.notes.emplace_back(at, 1);
  std::stable_sort(peer.notes.begin(), peer.notes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  while (peer.notes.size() > maxNotes)
    peer.notes.erase(peer.notes.begin());
  return NewDeviceNote{at, 1};
}

bool FriendDevices::dropHeld(Peer& peer, std::int64_t now) {
  return std::erase_if(peer.held, [&](const auto& entry) { return now - entry.second.at >= heldMs; }) > 0;
}

std::optional<NewDeviceNote> FriendDevices::heard(const std::string& account, const std::string& device,
                                                  const std::optional<std::string>& replaces,
                                                  bool unnamedOld) {
  const std::int64_t now = clock_.epochMs();
  Peer* peer = find(account);
  if (!peer) {
    Peer fresh;
    fresh.first = now;
    fresh.devices.emplace_back(device, now);
    peers_.emplace_back(account, std::move(fresh));
    write();
    return std::nullopt;
  }
  const bool dropped = dropHeld(*peer, now);
  const bool known = std::any_of(peer->devices.begin(), peer->devices.end(),
                                 [&](const auto& d) { return d.first == device; });
  if (known) {
    std::optional<NewDeviceNote> made;
    for (auto it = peer->held.begin(); it != peer->held.end();) {
      if (it->second.replaces == device) {
        made = note(*peer, it->second.at);
        it = peer->held.erase(it);
      } else {
        ++it;
      }
    }
    if (dropped || made) write();
    if (made) notifyListeners();
    return made;
  }
  peer->devices.emplace_back(device, now);
  while (peer->devices.size() > maxDevices) {
    auto oldest = std::min_element(peer->devices.begin(), peer->devices.end(),
                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    peer->devices.erase(oldest);
  }
  std::optional<NewDeviceNote> made;
  if (now - peer->first < dayMs) {
    // The devices of a new friend are not news.
  } else if (replaces && std::any_of(peer->devices.begin(), peer->devices.end(),
                                     [&](const auto& d) { return d.first == *replaces; })) {
    peer->held[device] = Held{now, *replaces};
  } else if (unnamedOld) {
    peer->held[device] = Held{now, ""};
  } else {
    made = note(*peer, now);
  }
  write();
  if (made) notifyListeners();
  return made;
}

std::optional<NewDeviceNote> FriendDevices::sawUnnamedOld(const std::string& account) {
  Peer* peer = find(account);
  if (!peer) return std::nullopt;
  const bool dropped = dropHeld(*peer, clock_.epochMs());
  std::optional<NewDeviceNote> made;
  for (auto it = peer->held.begin(); it != peer->held.end();) {
    if (it->second.replaces.empty()) {
      made = note(*peer, it->second.at);
      it = peer->held.erase(it);
    } else {
      ++it;
    }
  }
  if (dropped || made) write();
  if (made) notifyListeners();
  return made;
}

std::vector<NewDeviceNote> FriendDevices::notesFor(const std::string& account) const {
  std::vector<NewDeviceNote> out;
  for (const auto& [id, peer] : peers_)
    if (id == account)
      for (const auto& [at, count] : peer.notes)
        out.push_back(NewDeviceNote{at, count});
  return out;
}

void FriendDevices::forget(const std::string& account) {
  if (std::erase_if(peers_, [&](const auto& p) { return p.first == account; }) == 0) return;
  write();
  notifyListeners();
}

}  // namespace doviridaz
