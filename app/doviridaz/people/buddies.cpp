#include "app/doviridaz/people/buddies.h"

#include <map>

#include "base/text.h"

namespace doviridaz {

std::optional<std::vector<Buddy>> readBuddyList(std::string_view json) {
  auto value = base::parseOrderedJson(json);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<Buddy> out;
  for (const auto& item : *value) {
    if (auto person = Buddy::fromJson(item)) out.push_back(std::move(*person));
  }
  return out;
}

Buddies::Buddies(std::shared_ptr<BuddiesPort> port) : port_(std::move(port)) {
  setPeople({});
}

void Buddies::load() {
  auto text = port_->kept();
  auto list = text ? readBuddyList(*text) : std::nullopt;
  setPeople(list ? std::move(*list) : std::vector<Buddy>{});
}

std::optional<Buddy> Buddies::byId(std::string_view id) const {
  for (const auto& b : *people_) {
    if (b.id == id) return b;
  }
  return std::nullopt;
}

std::optional<Buddy> Buddies::byAddress(std::string_view address) const {
  if (address.empty() || address.front() != '@') return std::nullopt;
  const std::string wanted = base::asciiLower(address.substr(1));
  std::optional<Buddy> friendOne, contested;
  for (const auto& b : *people_) {
    if (base::asciiLower(b.username) != wanted) continue;
    if (b.state == "yes") friendOne = b;
    if (b.state == "contested") contested = b;
  }
  return friendOne ? friendOne : contested;
}

std::vector<Buddy> Buddies::withState(std::string_view state) const {
  std::vector<Buddy> out;
  for (const auto& b : *people_) {
    if (b.state == state) out.push_back(b);
  }
  return out;
}

std::vector<Buddy> Buddies::onePerUsername(const std::vector<Buddy>& list) {
  std::map<std::string, std::size_t> kept;  // lower-cased username -> index in the list
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto key = base::asciiLower(list[i].username);
    auto it = kept.find(key);
    if (it == kept.end()) {
      kept.emplace(std::move(key), i);
    } else if (list[i].at > list[it->second].at) {
      it->second = i;
    }
  }
  std::vector<Buddy> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (kept.at(base::asciiLower(list[i].username)) == i) out.push_back(list[i]);
  }
  return out;
}

std::optional<Buddy> Buddies::standingFor(std::string_view handle) const {
  const auto wanted = tidyBuddyHandle(handle);
  for (const auto& b : shownFriends()) {
    if (base::asciiLower(b.username) == wanted) return b;
  }
  return std::nullopt;
}

std::optional<Buddy> Buddies::blockedFor(std::string_view handle) const {
  const auto wanted = tidyBuddyHandle(handle);
  for (const auto& b : blocked()) {
    if (base::asciiLower(b.username) == wanted) return b;
  }
  return std::nullopt;
}

bool Buddies::isBlocked(std::string_view id) const {
  auto b = byId(id);
  return b && b->state == "blocked";
}

void Buddies::markUnreached(const std::string& id, bool on) {
  if (on) {
    unreached_.insert(id);
  } else {
    unreached_.erase(id);
  }
}

void Buddies::put(const Buddy& person) {
  std::vector<Buddy> list;
  for (const auto& b : *people_) {
    if (b.id != person.id) list.push_back(b);
  }
  list.push_back(person);
  setPeople(std::move(list));
  port_->keepPicture(person.id, person.picture);
}

void Buddies::replace(const Buddy& person) {
  std::vector<Buddy> list(people_->begin(), people_->end());
  for (auto& b : list) {
    if (b.id == person.id) b = person;
  }
  setPeople(std::move(list));
}

void Buddies::drop(std::string_view id, bool forgetHome) {
  std::vector<Buddy> list;
  for (const auto& b : *people_) {
    if (b.id != id) list.push_back(b);
  }
  setPeople(std::move(list));
  if (forgetHome) port_->forgetHome(std::string(id));
}

void Buddies::save() {
  if (!port_->remote()) {
    base::OrderedJson list = base::OrderedJson::array();
    for (const auto& b : *people_)
      list.push_back(b.toJson());
    port_->keep(base::compact(list));
  }
  notifyListeners();
}

void Buddies::takeAll(std::string_view json) {
  auto list = readBuddyList(json);
  if (!list) return;
  setPeople(std::move(*list));
  for (const auto& b : *people_) {
    if (b.home && (b.state == "yes" || b.state == "asked")) port_->giveHome(*b.home);
  }
  save();
}

int Buddies::takeFromAccount(const base::OrderedJson& list) {
  if (!list.is_array()) return 0;
  int count = 0;
  for (const auto& item : list) {
    auto person = Buddy::fromJson(item);
    if (!person || person->state != "yes") continue;
    auto local = byId(person->id);
    if (local && local->state != "asked" && local->state != "invited") continue;
    put(local ? local->copyWith({.state = std::string("yes")}) : *person);
    ++count;
  }
  if (count > 0) save();
  return count;
}

}  // namespace doviridaz
