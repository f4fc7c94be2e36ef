#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/net/homes/home_record.h"
#include "base/json.h"
#include "base/task.h"

namespace doviridaz {

// What the people service needs of the network's home registry: this device's own record, the friends'
// records it offers the relay, and where this device lives.
class HomeRegistry {
 public:
  virtual ~HomeRegistry() = default;

  virtual std::optional<net::HomeRecord> own() const = 0;
  // The account whose records are told: the registry's signer.
  virtual std::string signerId() const = 0;
  virtual void give(const base::Json& record) = 0;
  virtual void forget(const std::string& accountId) = 0;
  virtual bool namesHere(const std::vector<std::string>& addresses) const = 0;
  virtual bool sameNetwork(const std::vector<std::string>& addresses) const = 0;
  virtual bool onOfficial() const = 0;
  // The host is one of this device's homes, or an official relay while this device is on one.
  virtual bool sameNetworkHost(const std::string& host) const = 0;
  // The relay this device is connected to passes envelopes on to other relays.
  virtual bool relayTalks() const = 0;
  // Run, and waited for a few seconds, after a move to another relay and before the old one is left.
  virtual void setBeforeLeaving(std::function<base::Task<void>()> hook) = 0;
};

}  // namespace doviridaz
