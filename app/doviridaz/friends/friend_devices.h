#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/net/account/me_store.h"
#include "base/clock.h"
#include "base/json.h"

namespace doviridaz {

// A note that a friend's account has new devices: when the first of them was heard and how many it counts.
struct NewDeviceNote {
  std::int64_t at = 0;
  int count = 0;
  bool operator==(const NewDeviceNote&) const = default;
};

// The devices seen of each friend's account, and the notes of new ones the conversation shows. A new device
// of an account known for less than a day is not news; one that says it replaces a known device, or that
// came while the account wrote from a device without a name, waits up to 7 days for a reason to be shown.
// Kept in the setting "friend_devices".
class FriendDevices : public core::Notifier {
 public:
  explicit FriendDevices(net::MeStore& store, base::Clock& clock = base::Clock::current());

  std::optional<NewDeviceNote> heard(const std::string& account, const std::string& device,
                                     const std::optional<std::string>& replaces, bool unnamedOld);
  std::optional<NewDeviceNote> sawUnnamedOld(const std::string& account);
  std::vector<NewDeviceNote> notesFor(const std::string& account) const;
  // Forgets an account whose identity moved.
  void forget(const std::string& account);

  static constexpr std::size_t maxDevices = 24;
  static constexpr std::size_t maxNotes = 10;
  static constexpr std::size_t maxAccounts = 2000;
  static constexpr std::int64_t dayMs = 86'400'000;
  static constexpr std::int64_t heldMs = 604'800'000;

 private:
  struct Held {
    std::int64_t at = 0;
    std::string replaces;
  };
  struct Peer {
    std::int64_t first = 0;
    std::vector<std::pair<std::string, std::int64_t>> devices;  // in the order met
    std::map<std::string, Held> held;
    std::vector<std::pair<std::int64_t, int>> notes;
  };
  static std::optional<Peer> readPeer(const base::Json& value);
  static NewDeviceNote note(Peer& peer, std::int64_t at);
  static bool dropHeld(Peer& peer, std::int64_t now);
  void read();
  void write();

  net::MeStore& store_;
  base::Clock& clock_;
  std::vector<std::pair<std::string, Peer>> peers_;  // in the order met
  Peer* find(const std::string& account);
};

}  // namespace doviridaz
