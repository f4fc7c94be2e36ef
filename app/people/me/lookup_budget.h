#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"

namespace me {

// How many name lookups this device may make in an hour. The account has 30 an hour, shared out among its
// devices (at least 2 each); the name watch may use the whole share, friend-request checks stop with a
// third of it left; a refusal by the directory holds every lookup for an hour. In memory for the run.
class LookupBudget {
 public:
  static LookupBudget& instance();
  explicit LookupBudget(base::Clock& clock = base::Clock::current()) : clock_(clock) {}

  static constexpr std::int64_t kWindow = 3'600'000;
  static constexpr int kPerAccount = 30;

  // (this device's index, the account's device count); set by the people start-up.
  std::function<std::optional<std::pair<int, int>>()> devicesOf;

  int perDevice() const;
  int forRequests() const;
  bool may(bool forWatch);
  std::int64_t nextFree(bool forWatch);
  bool take();
  void took();
  std::int64_t refused();
  std::optional<std::int64_t> refusedUntil();
  std::optional<std::int64_t> freesBy();
  void clear();

  static bool isRefusal(const std::exception& error);
  static bool isRefusal(const std::string& text);

 private:
  std::int64_t now() const { return clock_.epochMs(); }
  void tidy(std::int64_t now);
  int devices() const;
  std::optional<std::int64_t> refusedUntilAt(std::int64_t now) const;

  base::Clock& clock_;
  std::vector<std::int64_t> taken_;
  std::int64_t refusedAt_ = 0;
};

}  // namespace me
