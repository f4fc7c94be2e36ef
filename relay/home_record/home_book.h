#pragma once

// The relay's book of home records: records accounts handed in themselves ("own", kept in homes.json
// and surviving restarts) and records learned from other relays (memory only), 1,000 of each.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "relay/home_record/relay_home_record.h"
#include "relay/hub/hub_clock.h"
#include "relay/hub/linked_map.h"

namespace relay {

class KeptLog;

class HomeBook {
 public:
  static constexpr std::size_t kMostOwn = 1'000;
  static constexpr std::size_t kMostOther = 1'000;

  HomeBook(std::optional<std::filesystem::path> file, HubClock& clock, HubWorker& worker);
  ~HomeBook();

  // The caller has checked the record, signature included.
  bool keep(const RelayHomeRecord& record, bool own);
  std::optional<RelayHomeRecord> of(const std::string& account);
  bool holds(const std::string& account, std::uint32_t serial, base::ByteView signature);
  std::optional<std::int64_t> ownSince(const std::string& account) const;
  void load();
  void save();
  void saveNow();
  bool dirty() const { return dirty_; }
  bool hasFile() const { return log_ != nullptr; }

 private:
  base::Json lineOf(const std::string& account) const;
  void dropOwn(const std::string& account);

  HubClock& clock_;
  std::unique_ptr<KeptLog> log_;
  LinkedMap<std::string, RelayHomeRecord> own_;
  std::unordered_map<std::string, std::int64_t> since_;
  LinkedMap<std::string, RelayHomeRecord> other_;
  bool dirty_ = false;
};

}  // namespace relay
