#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace relay {

// The limits a hosted relay takes from its host: disk, speeds, the monthly cap and its reset day, whether
// it shares with everyone, and how the disk is split between share keys. Only complete, valid values make
// a record; there are no defaults.
struct RelayHostLimits {
  using Shares = std::vector<std::pair<std::string, std::int64_t>>;

  static constexpr std::int64_t leastDisk = 1000000000;

  std::int64_t disk = leastDisk;
  std::int64_t up = 0;
  std::int64_t down = 0;
  std::int64_t month = 0;
  int resetDay = 1;
  bool wifiOnly = false;
  std::string drive;
  bool directWhenDown = false;
  bool isPublic = false;
  Shares shares;

  static std::optional<RelayHostLimits> fromJson(const base::OrderedJson& value);
  static std::optional<RelayHostLimits> decode(std::string_view text);
  static Shares sharesOf(const base::OrderedJson& value);

  // Keys in a fixed order and shares sorted, so equal limits encode to equal text.
  base::OrderedJson toJson() const;
  std::string encode() const;

  // The key's weight, or 1 when the shares do not name it.
  std::int64_t weightOf(std::string_view key) const;
  // Each key's bytes of the disk limit by weight; the bytes of all keys add up to the disk exactly.
  Shares shareBytes(const std::vector<std::string>& keys) const;

  bool operator==(const RelayHostLimits& other) const { return encode() == other.encode(); }
  std::size_t hash() const;
};

// SHA-256 of a room name's UTF-8 bytes as 64 lower-case hex characters; share keys are made of these.
std::string roomHashOf(std::string_view name);

}  // namespace relay
