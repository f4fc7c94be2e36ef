#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/people/buddies_port.h"
#include "app/doviridaz/people/buddy.h"

namespace doviridaz {

// Every person this user knows, in stored order, and the questions the rest of the app asks of them.
// The list is never changed in place: each change puts a new list, so a caller holding the old one (or
// walking it across a wait) sees it unchanged.
class Buddies : public core::Notifier {
 public:
  using List = std::shared_ptr<const std::vector<Buddy>>;

  explicit Buddies(std::shared_ptr<BuddiesPort> port);

  // Reads the kept list, skipping entries that cannot be read; a kept text that is no list reads as empty.
  void load();

  List people() const { return people_; }
  std::optional<Buddy> byId(std::string_view id) const;
  // A conversation address "@name": the friend of that name, else a contested one; nobody else matches.
  std::optional<Buddy> byAddress(std::string_view address) const;
  std::vector<Buddy> friends() const { return withState("yes"); }
  std::vector<Buddy> requests() const { return withState("invited"); }
  std::vector<Buddy> asked() const { return withState("asked"); }
  std::vector<Buddy> blocked() const { return withState("blocked"); }
  // One entry per lower-cased username, the newest by `at` (the earlier on a tie), in input order.
  static std::vector<Buddy> onePerUsername(const std::vector<Buddy>& list);
  std::vector<Buddy> shownFriends() const { return onePerUsername(friends()); }
  std::optional<Buddy> standingFor(std::string_view handle) const;
  std::optional<Buddy> blockedFor(std::string_view handle) const;
  bool isBlocked(std::string_view id) const;
  bool unreached(const Buddy& person) const { return unreached_.count(person.id) > 0; }
  std::optional<std::string> unreachedWhy(const Buddy& person) const { return port_->refusedWhy(person.id); }
  void markUnreached(const std::string& id, bool on);
  bool remote() const { return port_->remote(); }

  // Puts the person at the end, in place of any entry with the same id. Neither saves nor notifies.
  void put(const Buddy& person);
  // Replaces each entry with the person's id in its place. Neither saves nor notifies.
  void replace(const Buddy& person);
  // Drops every entry with the id and, unless told not to, has the home registry forget the person.
  // Neither saves nor notifies.
  void drop(std::string_view id, bool forgetHome = true);
  // Keeps the list (nothing on a remote device) and then notifies; a failure to keep reaches the caller
  // with the change still in memory and nobody notified.
  void save();

  // Takes another device's whole list from a handover; a text that is not a JSON list changes nothing.
  void takeAll(std::string_view json);
  // Merges the friends of an account backup; returns how many entries it put.
  int takeFromAccount(const base::OrderedJson& list);

 private:
  std::vector<Buddy> withState(std::string_view state) const;
  void setPeople(std::vector<Buddy> list) {
    people_ = std::make_shared<const std::vector<Buddy>>(std::move(list));
  }

  std::shared_ptr<BuddiesPort> port_;
  List people_;
  std::set<std::string> unreached_;
};

// Reads a people list text; none when it is not a JSON list. Unreadable entries are skipped.
std::optional<std::vector<Buddy>> readBuddyList(std::string_view json);

}  // namespace doviridaz
