#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/names/name_records.h"
#include "base/clock.h"
#include "base/linked_map.h"

namespace net {

// A username this device held, with the account and relay it held it on.
struct RememberedName {
  std::int64_t at = 0;
  std::string id;
  std::string relay;
  std::string username;
};

// What the username watch keeps between asks and across restarts, in the one setting "name_watch": a book
// per relay (at most 4), friends' reports, when each notice was shown, and the names this device held.
class NameWatchStore {
 public:
  struct Hooks {
    std::function<std::string(const std::string&)> read;
    std::function<void(const std::string&, const std::string&)> write;
    std::function<std::optional<std::string>()> ownId;
    std::function<std::set<std::string>()> friends;
    std::function<std::string()> relayNow;
  };

  explicit NameWatchStore(Hooks hooks, base::Clock& clock = base::Clock::current());

  void load();
  void save();
  void wipe();

  base::LinkedMap<std::string, NameBook>& books() { return books_; }
  std::vector<NameChange>& toldNotices() { return told_; }
  base::LinkedMap<std::string, std::int64_t>& said() { return said_; }
  const std::vector<RememberedName>& remembered() const { return remembered_; }
  void remember(RememberedName name);
  void addTold(NameChange notice);
  void markSaid(const NameChange& notice);
  const std::optional<std::string>& me() const { return me_; }
  bool wiped() const { return wiped_; }

  static constexpr std::size_t mostBooks = 4;
  static constexpr std::size_t mostTold = 8;
  static constexpr std::size_t mostSaid = 64;
  static constexpr std::size_t mostRemembered = 16;
  static constexpr std::int64_t weekMs = 604'800'000;
  static constexpr std::int64_t monthMs = 2'592'000'000;

 private:
  std::int64_t now() const { return clock_.epochMs(); }

  Hooks hooks_;
  base::Clock& clock_;
  base::LinkedMap<std::string, NameBook> books_;
  std::vector<NameChange> told_;
  base::LinkedMap<std::string, std::int64_t> said_;
  std::vector<RememberedName> remembered_;
  std::optional<std::string> me_;
  bool wiped_ = false;
};

}  // namespace net
