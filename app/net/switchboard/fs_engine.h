#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace net {

// One device of a peer that forward secrecy can seal to.
struct FsTarget {
  std::string device;
  std::int64_t made = 0;
  bool mlKem = false;
  base::OrderedJson bundle;
};

enum class FsOpenResult { opened, replay, notForThisDevice, noPrekey, bad };

struct FsOpened {
  FsOpenResult result = FsOpenResult::bad;
  base::Bytes envelope;  // for opened and replay
};

// What the switchboard asks of this device's forward-secrecy engine. The engine seals and opens in its
// worker; the switchboard only waits for the results.
class FsEngine {
 public:
  virtual ~FsEngine() = default;

  virtual bool loaded() const = 0;
  virtual std::string deviceId() const = 0;

  virtual bool due() const = 0;
  virtual base::Task<void> refresh() = 0;
  // This device's current bundle for that peer ("f" of an envelope), or nullopt without a prekey.
  virtual std::optional<base::OrderedJson> bundleFor(const std::string& peerId, const std::string& me) = 0;
  virtual std::vector<FsTarget> targets(const std::string& peerId) = 0;
  virtual bool pqReady(const std::string& peerId, const std::vector<FsTarget>& targets, const std::string& me) = 0;
  static std::size_t pqSize(std::size_t devices, std::size_t length) { return devices * 1168 + length + 64; }
  virtual base::Task<base::Bytes> sealAway(base::Bytes envelope, std::string me, base::Bytes key, bool pq,
                                           std::vector<FsTarget> targets, std::string peerId) = 0;
  virtual bool needsOld(const std::string& peerId) = 0;
  virtual base::Task<FsOpened> openAway(std::string sender, base::Bytes key, base::Bytes body, std::string me) = 0;
  virtual void heard(const std::string& peerId, const base::OrderedJson& bundle) = 0;
  virtual void sawOld(const std::string& peerId, const std::string& device) = 0;
  virtual std::vector<std::string> devicesIn(base::ByteView body) = 0;
  virtual bool passAgain(const std::string& tag) = 0;
  virtual bool wasPassed(const std::string& tag) = 0;
  virtual void markPassed(const std::string& tag) = 0;
};

}  // namespace net
