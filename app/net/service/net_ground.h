#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// The account's network identity as the facade holds it.
struct GroundIdentity {
  std::string id;
  base::Bytes key;  // 33-byte compressed P-256 key
};

// One peer of the facade's peer list; `key` is the key shared with it for the plain seal.
struct GroundPeer {
  std::string address;
  std::string id;
  base::Bytes key;
  std::optional<std::string> name;
};

// A data text that came in, or one the platform kept while the app was closed.
struct GroundText {
  std::string address;
  base::Bytes bytes;
};

// What the network service takes from the rest of the app: the settings, the facade's network identity,
// signing, peers and friends, the secret store and phone texts. The app gives one over its settings and
// facade; tests give one over keys held in memory.
class NetGround {
 public:
  virtual ~NetGround() = default;

  // Settings: `set` tells the settings' listeners, `keep` does not.
  virtual std::string choice(const std::string& key, const std::string& fallback) const = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  virtual void keep(const std::string& key, const std::string& value) = 0;

  // True when this desktop works through a paired phone whose account is not this computer's own.
  virtual bool pairedElsewhere() const { return false; }

  virtual base::Task<GroundIdentity> identity() = 0;
  virtual base::Task<base::Bytes> sign(base::Bytes message) = 0;
  virtual base::Task<std::vector<GroundPeer>> peers() = 0;
  // Accounts among `peers` that are friends: kept friends whose key hashes to their id, and sealing
  // states that say so.
  virtual base::Task<std::set<std::string>> friendsAmong(std::vector<std::string> peerIds) = 0;

  // The key all devices of the account share for their own room; none while no account gives one.
  virtual base::Task<std::optional<base::Bytes>> mineKey() { co_return std::nullopt; }

  virtual base::Task<std::optional<std::string>> secretRead(std::string name) = 0;
  virtual base::Task<void> secretKeep(std::string name, std::string value) = 0;

  // Phone texts; a desktop of its own has none.
  virtual base::Task<bool> textsAvailable() { co_return false; }
  virtual base::Task<void> textSend(std::string address, base::Bytes bytes);
  virtual base::Task<std::vector<GroundText>> textsDrain() { co_return std::vector<GroundText>{}; }
  virtual base::Stream<GroundText>& texts() { return texts_; }
  // Changed preferences; the network refreshes on each.
  virtual base::Stream<int>& prefsChanged() { return prefs_; }

 protected:
  base::Stream<GroundText> texts_;
  base::Stream<int> prefs_;
};

}  // namespace net
