#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/failure.h"
#include "base/json.h"
#include "base/task.h"

namespace net {
class Homes;
}

namespace doviridaz {

// An account as the relay's directory gives it.
struct FoundAccount {
  std::string id;
  std::string key;  // base64 of the compressed public key
};

// This account as the people service read it at start.
struct OwnAccount {
  std::string id;
  std::string key;
  std::optional<std::string> username;
};

// What friend requests need from the network and the account. Until those are wired, each answer is
// the one for a service that is missing: nobody found, nothing sent, no account, no lookups left.
class FriendRequestsPort {
 public:
  virtual ~FriendRequestsPort() = default;

  // The directory of this device's relay network.
  virtual base::Task<std::optional<FoundAccount>> whois(std::string /*name*/) { co_return std::nullopt; }
  // Sends a people envelope of the kind through the relay carrier, sealed or not; true when a carrier took
  // it.
  virtual base::Task<bool> send(std::string /*id*/, std::string /*kind*/, base::OrderedJson /*body*/,
                                bool /*sealed*/) {
    co_return false;
  }
  virtual std::optional<OwnAccount> me() const { return std::nullopt; }
  // The plain profile a request carries.
  virtual base::OrderedJson profile() const { return base::OrderedJson::object(); }

  // The network's home registry, which reaches people on other relays; none until the network has one.
  virtual net::Homes* homes() { return nullptr; }
  // On a desktop whose people live on the linked phone: one request to the phone (facade call "buddies").
  virtual base::Task<base::Json> owner(base::Json /*what*/) {
    throw zelko::Failure(
        "The phone that keeps your people didn't answer. Check that it is linked and try again.");
    co_return base::Json::object();
  }

  // The shared budget of username lookups: take one when allowed, hear a refusal, and when one frees up.
  virtual bool takeLookup() { return false; }
  virtual void lookupRefused() {}
  virtual std::optional<std::int64_t> lookupFreesBy() const { return std::nullopt; }
};

}  // namespace doviridaz
