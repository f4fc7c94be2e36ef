#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/sealing/fs_bundle.h"
#include "app/net/sealing/fs_store.h"
#include "app/net/sealing/fs_worker.h"
#include "app/net/sealing/ml_kem768.h"
#include "app/net/sealing/prekey.h"
#include "base/bytes.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/task.h"

namespace net {

enum class FsResult { opened, replay, notForThisDevice, noPrekey, bad };

struct FsOpened {
  FsResult result = FsResult::bad;
  std::optional<base::Bytes> plain;  // for opened and replay
};

// Forward secrecy per device: this device's rotating prekeys, the bundles heard from other accounts'
// devices, the sightings of devices without forward secrecy, and the sealed body that wraps one message for
// every device of the recipient account. Lives on the main loop; sealing and unwrapping go to the worker.
class ForwardSecrecy {
 public:
  using BundleCallback =
      std::function<void(const std::string& peerId, const FsBundle& bundle, bool unnamedOld)>;
  using OldDeviceCallback = std::function<void(const std::string& peerId)>;

  // Throws "a device is named by 32 hex digits" unless deviceId is 32 lowercase hex characters.
  ForwardSecrecy(std::string deviceId, FsStore& settings, FsStore& secrets,
                 base::Clock& clock = base::Clock::current(), FsWorker& worker = FsWorker::instance(),
                 MlKem768 kem = MlKem768());
  ForwardSecrecy(const ForwardSecrecy&) = delete;
  ForwardSecrecy& operator=(const ForwardSecrecy&) = delete;

  // Set by the network start.
  void setPqPreferred(bool on) { pqPreferred_ = on; }
  void setReplaced(std::string device, std::int64_t at);
  void setBundleCallback(BundleCallback callback) { onBundle_ = std::move(callback); }
  void setOldDeviceCallback(OldDeviceCallback callback) { onOldDevice_ = std::move(callback); }

  // True at once when loaded; otherwise loads and answers whether that worked.
  base::Task<bool> tryLoad();
  base::Task<void> load();
  bool loaded() const { return loaded_; }
  bool due() const;
  // At most one at a time: a call while one runs gets the running one.
  base::Task<void> refresh();
  // Writes the seen and passed memories now.
  base::Task<void> flush();
  // Forgets everything, for an account that leaves this device.
  base::Task<void> wipe();

  std::optional<FsBundle> bundleFor(const std::string& peerId, const std::string& ownAccountId);
  // Parses the bundle JSON; true when a new bundle was taken.
  bool heard(const std::string& peerId, const base::Json& bundle);
  // The peer's bundles younger than 7 days, other than this device's, sorted by device id.
  std::vector<FsBundle> targets(const std::string& peerId);
  std::set<std::string> devicesOf(const std::string& peerId);
  bool pqWith(const std::string& peerId, const std::string& ownAccountId);
  bool pqReady(const std::string& peerId, const std::vector<FsBundle>& targets,
               const std::string& ownAccountId);
  bool needsOld(const std::string& peerId) const;
  // deviceId is empty for a device that did not name itself.
  void sawOld(const std::string& peerId, const std::string& deviceId);

  // Sealing and opening forward-secret bodies.
  static base::Bytes seal(base::ByteView plain, const std::string& fromId, base::ByteView pairKey, bool pq,
                          const std::vector<FsBundle>& bundles, const std::string& toId,
                          const MlKem768& kem = MlKem768());
  base::Task<base::Bytes> sealAway(base::Bytes plain, std::string fromId, base::Bytes pairKey, bool pq,
                                   std::vector<FsBundle> bundles, std::string toId);
  base::Task<FsOpened> openAway(std::string fromId, base::Bytes pairKey, base::Bytes sealed,
                                std::string toId);
  static std::size_t pqSize(std::size_t devices, std::size_t length) { return 1168 * devices + length + 64; }
  static std::vector<std::string> devicesIn(base::ByteView sealed);

  // Packets passed on to the own devices.
  bool markPassed(const std::string& key);
  bool passAgain(const std::string& key);
  bool wasPassed(const std::string& key) const { return passed_.contains(key); }

  // What the worker runs: a seal or an unwrap; nullopt when it fails.
  static std::optional<base::Bytes> work(const FsJob& job, const MlKem768& kem = MlKem768());
  static std::optional<base::Bytes> unwrap(const FsOpenJob& job, const MlKem768& kem = MlKem768());

  // Sightings of devices that did not name themselves count only before 20 December 2026, 00:00 UTC.
  static constexpr std::int64_t oldBuildsCopiedUntil = 1'797'724'800'000;

 private:
  struct Found {
    std::size_t at = 0;
    std::size_t headLength = 0;
    bool pq = false;
    const Prekey* prekey = nullptr;
    std::optional<FsResult> result;
  };

  std::int64_t now() const { return clock_.epochMs(); }
  const Prekey* newest() const;
  base::Task<void> runRefresh();
  Prekey makePrekey(const std::vector<Prekey>& kept) const;
  Found find(base::ByteView sealed) const;
  FsOpened finish(std::optional<base::Bytes> plain, base::ByteView sealed, const std::string& prekeyId);
  void scheduleSave();
  void writePeers();
  void writeOld();
  void readPeers(const std::string& text);
  void readSeen(const std::string& text);
  void readPassed(const std::string& text);
  void readOld(const std::string& text);

  std::string deviceId_;
  FsStore& settings_;
  FsStore& secrets_;
  base::Clock& clock_;
  FsWorker& worker_;
  MlKem768 kem_;

  std::vector<Prekey> prekeys_;
  std::map<std::string, std::map<std::string, FsBundle>> peers_;
  base::LinkedMap<std::string, std::string> seen_;  // replay key to prekey id
  base::LinkedMap<std::string, int> passed_;        // packet key to count
  std::map<std::string, std::map<std::string, std::int64_t>> old_;
  bool pqPreferred_ = true;
  std::optional<std::string> replacedDevice_;
  std::int64_t replacedAt_ = 0;
  BundleCallback onBundle_;
  OldDeviceCallback onOldDevice_;
  bool loaded_ = false;
  base::Task<void> refreshing_;
  base::Timer saveTimer_;
  base::Lifetime lifetime_;
};

}  // namespace net
