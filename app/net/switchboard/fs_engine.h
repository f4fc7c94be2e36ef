#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/net/sealing/forward_secrecy.h"
#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// What the switchboard asks of this device's forward-secrecy engine. The engine seals and opens in its
// worker; the switchboard only waits for the results. `SecrecyEngine` puts the real engine behind it.
class FsEngine {
 public:
  virtual ~FsEngine() = default;

  virtual bool loaded() const = 0;
  virtual std::string deviceId() const = 0;

  virtual bool due() const = 0;
  virtual base::Task<void> refresh() = 0;
  // This device's current bundle for that peer, or nullopt without a prekey.
  virtual std::optional<FsBundle> bundleFor(const std::string& peerId, const std::string& me) = 0;
  virtual std::vector<FsBundle> targets(const std::string& peerId) = 0;
  virtual bool pqReady(const std::string& peerId, const std::vector<FsBundle>& targets, const std::string& me) = 0;
  static std::size_t pqSize(std::size_t devices, std::size_t length) { return ForwardSecrecy::pqSize(devices, length); }
  virtual base::Task<base::Bytes> sealAway(base::Bytes envelope, std::string me, base::Bytes key, bool pq,
                                           std::vector<FsBundle> targets, std::string peerId) = 0;
  virtual bool needsOld(const std::string& peerId) = 0;
  virtual base::Task<FsOpened> openAway(std::string sender, base::Bytes key, base::Bytes body, std::string me) = 0;
  virtual void heard(const std::string& peerId, const base::Json& bundle) = 0;
  virtual void sawOld(const std::string& peerId, const std::string& device) = 0;
  virtual std::vector<std::string> devicesIn(base::ByteView body) = 0;
  virtual bool passAgain(const std::string& tag) = 0;
  virtual bool wasPassed(const std::string& tag) = 0;
  virtual void markPassed(const std::string& tag) = 0;
};

}  // namespace net
