#include "relay/host_limits/relay_host_limits.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "crypto/sha256.h"

namespace relay {

namespace {

// A finite number of at least 0 with any fraction cut off; nullopt for anything else.
std::optional<std::int64_t> wholeOf(const base::OrderedJson* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number_unsigned()) {
    auto v = value->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(v);
  }
  if (value->is_number_integer()) {
    auto v = value->get<std::int64_t>();
    return v < 0 ? std::nullopt : std::optional(v);
  }
  if (value->is_number_float()) {
    double v = value->get<double>();
    if (!std::isfinite(v) || v < 0 || v >= 9.2233720368547758e18) return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(v));
  }
  return std::nullopt;
}

const base::OrderedJson* member(const base::OrderedJson& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool exactlyTrue(const base::OrderedJson& object, const char* key) {
  auto* v = member(object, key);
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

}  // namespace

RelayHostLimits::Shares RelayHostLimits::sharesOf(const base::OrderedJson& value) {
  Shares out;
  if (!value.is_object()) return out;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (auto weight = wholeOf(&it.value())) out.emplace_back(it.key(), *weight);
  }
  return out;
}

std::optional<RelayHostLimits> RelayHostLimits::fromJson(const base::OrderedJson& value) {
  if (!value.is_object()) return std::nullopt;
  auto* v = member(value, "v");
  if (v == nullptr || !v->is_number() || v->get<double>() != 1.0) return std::nullopt;
  auto disk = wholeOf(member(value, "disk"));
  auto up = wholeOf(member(value, "up"));
  auto down = wholeOf(member(value, "down"));
  auto month = wholeOf(member(value, "month"));
  auto resetDay = wholeOf(member(value, "resetDay"));
  if (!disk || *disk < leastDisk || !up || !down || !month || !resetDay || *resetDay < 1 || *resetDay > 28)
    return std::nullopt;
  RelayHostLimits limits;
  limits.disk = *disk;
  limits.up = *up;
  limits.down = *down;
  limits.month = *month;
  limits.resetDay = static_cast<int>(*resetDay);
  limits.wifiOnly = exactlyTrue(value, "wifiOnly");
  limits.directWhenDown = exactlyTrue(value, "directWhenDown");
  limits.isPublic = exactlyTrue(value, "public");
  if (auto* drive = member(value, "drive"); drive != nullptr && drive->is_string())
    limits.drive = drive->get<std::string>();
  if (auto* shares = member(value, "shares")) limits.shares = sharesOf(*shares);
  return limits;
}

std::optional<RelayHostLimits> RelayHostLimits::decode(std::string_view text) {
  auto value = base::parseOrderedJson(text);
  if (!value) return std::nullopt;
  return fromJson(*value);
}

base::OrderedJson RelayHostLimits::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["v"] = 1;
  out["disk"] = disk;
  out["up"] = up;
  out["down"] = down;
  out["month"] = month;
  out["resetDay"] = resetDay;
  out["wifiOnly"] = wifiOnly;
  out["drive"] = drive;
  out["directWhenDown"] = directWhenDown;
  out["public"] = isPublic;
  Shares sorted = shares;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  base::OrderedJson map = base::OrderedJson::object();
  for (const auto& [key, weight] : sorted)
    map[key] = weight;
  out["shares"] = map;
  return out;
}

std::string RelayHostLimits::encode() const {
  return base::compact(toJson());
}

std::size_t RelayHostLimits::hash() const {
  return std::hash<std::string>()(encode());
}

std::int64_t RelayHostLimits::weightOf(std::string_view key) const {
  for (const auto& [k, weight] : shares)
    if (k == key) return weight;
  return 1;
}

RelayHostLimits::Shares RelayHostLimits::shareBytes(const std::vector<std::string>& keys) const {
  Shares out;
  if (keys.empty()) return out;
  std::vector<std::int64_t> weights;
  std::int64_t total = 0;
  for (const auto& key : keys) {
    weights.push_back(weightOf(key));
    total += weights.back();
  }
  std::int64_t given = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::int64_t bytes = 0;
    if (total > 0) {
      // Never forms disk * weight, which could pass 64 bits.
      bytes = (disk / total) * weights[i] +
              static_cast<std::int64_t>((static_cast<__int128>(disk % total) * weights[i]) / total);
    }
    given += bytes;
    out.emplace_back(keys[i], bytes);
  }
  if (total > 0) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (weights[i] > 0) {
        out[i].second += disk - given;
        break;
      }
    }
  }
  return out;
}

std::string roomHashOf(std::string_view name) {
  return base::toHex(::crypto::sha256(base::bytesOf(name)));
}

}  // namespace relay
