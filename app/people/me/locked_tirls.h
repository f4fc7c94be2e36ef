#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace me {

// One part of the locked credit: unlocked by age (no friend) or when an invited friend verifies a number.
struct LockedPart {
  std::int64_t n = 0;
  std::string why;
  std::optional<std::string> friendName;
  bool operator==(const LockedPart&) const = default;
};

// Credit the user has but cannot spend yet. Days are UTC midnights in milliseconds since the epoch.
struct LockedTirls {
  std::int64_t n = 0;
  std::vector<LockedPart> parts;
  std::optional<std::int64_t> since;
  std::optional<std::int64_t> phoneSince;
  std::int64_t age = 30;
  bool operator==(const LockedTirls&) const = default;

  static std::optional<LockedTirls> from(const base::Json& value);
  base::OrderedJson toJson() const;
  std::int64_t friendsN() const;
  std::int64_t grownN() const;
  std::optional<std::int64_t> accountDaysLeft(std::int64_t nowMs) const;
  std::optional<std::int64_t> phoneDaysLeft(std::int64_t nowMs) const;

 private:
  std::int64_t left(std::int64_t start, std::int64_t nowMs) const;
};

// A gift of credit or a badge to tell the user about.
struct TirlsGift {
  std::int64_t n = 0;
  std::string why;
  std::optional<std::string> badge;
  std::optional<std::string> id;
  bool fromList = false;
  bool operator==(const TirlsGift&) const = default;
};

}  // namespace me
