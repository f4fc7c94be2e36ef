#pragma once

// A ground for the network service held in memory: its own keys, settings, secrets and peers.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "app/net/service/net_ground.h"

namespace net::testing {

class TestGround : public NetGround {
 public:
  TestGround() : keys(NetKeys::generate()), signer(keys) {}
  // Another device of the same account.
  explicit TestGround(const NetKeys& account) : keys(account), signer(keys) {}

  std::string choice(const std::string& key, const std::string& fallback) const override {
    auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override {
    settings[key] = value;
    ++sets;
  }
  void keep(const std::string& key, const std::string& value) override { settings[key] = value; }
  bool pairedElsewhere() const override { return paired; }

  base::Task<GroundIdentity> identity() override {
    if (identityFails) throw std::runtime_error("The phone did not answer");
    co_return GroundIdentity{keys.id(), keys.publicKey()};
  }
  base::Task<base::Bytes> sign(base::Bytes message) override { co_return signer.signNow(message); }
  base::Task<std::vector<GroundPeer>> peers() override { co_return peerList; }
  base::Task<std::set<std::string>> friendsAmong(std::vector<std::string> ids) override {
    std::set<std::string> out;
    for (const auto& id : ids)
      if (friendIds.contains(id)) out.insert(id);
    co_return out;
  }
  base::Task<std::optional<base::Bytes>> mineKey() override { co_return mine; }
  base::Task<std::optional<std::string>> secretRead(std::string name) override {
    auto it = secrets.find(name);
    if (it == secrets.end()) co_return std::nullopt;
    co_return it->second;
  }
  base::Task<void> secretKeep(std::string name, std::string value) override {
    secrets[name] = value;
    co_return;
  }

  // Makes the other ground a known peer and a friend of this one.
  void befriend(const TestGround& other) {
    peerList.push_back(GroundPeer{"", other.keys.id(),
                                  *NetCrypto::conversationKey(keys, other.keys.publicKey()), std::nullopt});
    friendIds.insert(other.keys.id());
  }

  NetKeys keys;
  KeysSigner signer;
  std::map<std::string, std::string> settings;
  std::map<std::string, std::string> secrets;
  std::vector<GroundPeer> peerList;
  std::set<std::string> friendIds;
  std::optional<base::Bytes> mine;
  int sets = 0;
  bool paired = false;
  bool identityFails = false;
};

}  // namespace net::testing
