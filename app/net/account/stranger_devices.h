#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/net/account/account_device.h"
#include "app/net/account/me_store.h"
#include "base/clock.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// A device key the account's other devices announce but no device list names.
struct Stranger {
  std::string deviceKey;
  std::int64_t firstHeard = 0;
  std::int64_t lastHeard = 0;
  std::int64_t firstMade = 0;
  std::int64_t lastMade = 0;
  std::int64_t warnedAt = 0;
  bool isMine = false;

  base::OrderedJson toJson() const;
  // Nothing for an entry without a positive first-heard time.
  static std::optional<Stranger> fromJson(const std::string& key, const base::Json& json);
};

// The stranger devices of the account, kept under "acct_strangers". A copy of the user's keys in someone
// else's hands shows up as one, so the user is warned once per stranger that keeps making new prekeys.
class StrangerDevices {
 public:
  using Heard = std::vector<std::pair<std::string, std::int64_t>>;  // device key, bundle time

  StrangerDevices(MeStore& store, base::Clock& clock = base::Clock::current());

  std::vector<Stranger> judge(const Heard& heard, const std::vector<AccountDevice>& devices,
                              const std::string& own);
  bool wantsList(const Heard& heard, const std::string& own, const std::set<std::string>& known) const;
  std::vector<Stranger> warned() const;
  void mine(const std::string& key);
  std::set<std::string> linkedNames() const;
  const std::vector<Stranger>& all() const { return strangers_; }
  base::Stream<int>& changed() { return changed_; }

  static constexpr std::size_t kMost = 32;

 private:
  void write();
  Stranger* find(const std::string& key);
  const Stranger* find(const std::string& key) const;

  MeStore& store_;
  base::Clock& clock_;
  std::vector<Stranger> strangers_;
  base::Stream<int> changed_;
};

// Looks for strangers two minutes after start and every half hour.
class StrangerWatch {
 public:
  struct Suppliers {
    std::function<std::optional<StrangerDevices::Heard>()> heard;
    std::function<std::string()> own;
    std::function<base::Task<std::vector<AccountDevice>>()> devices;
    std::function<void(const Stranger&)> warn;
  };
  StrangerWatch(StrangerDevices& strangers, Suppliers suppliers, base::Clock& clock = base::Clock::current());

  void start();
  base::Task<void> check();

 private:
  StrangerDevices& strangers_;
  Suppliers suppliers_;
  base::Clock& clock_;
  base::Timer first_, every_;
  std::set<std::string> known_;
  std::optional<std::vector<AccountDevice>> list_;
  std::int64_t listAt_ = 0;
  bool busy_ = false;
};

}  // namespace net
