// Presence, watches, modes and pushes of the relay carrier.

#include "app/net/relay_carrier/hub_carrier.h"

namespace net {
namespace {

// The ids of a list of texts; none when any item is not a text (the report is then not used).
std::optional<std::vector<std::string>> ids(const base::Json& list) {
  std::vector<std::string> out;
  if (list.is_null()) return out;
  if (!list.is_array()) return std::nullopt;
  for (const auto& v : list) {
    if (!v.is_string()) return std::nullopt;
    out.push_back(v.get<std::string>());
  }
  return out;
}

}  // namespace

void HubCarrier::watch(const std::vector<std::string>& list) {
  std::vector<std::string> fresh;
  for (const auto& id : list) {
    if (watched_.insert(id).second) {
      watchedOrder_.push_back(id);
      fresh.push_back(id);
    }
  }
  if (!fresh.empty() && linkedAndSignedIn()) sayJson({{"watch", fresh}});
}

bool HubCarrier::watching(const std::string& id) const {
  return watched_.contains(id);
}

void HubCarrier::setMode(const std::string& wanted) {
  const std::string mode =
      wanted == "away" || wanted == "busy" || wanted == "invisible" || wanted == "online" ? wanted : "online";
  if (mode == mode_) return;
  const bool awayBefore = awaySaid();
  mode_ = mode;
  if (!linkedAndSignedIn()) return;
  sayJson({{"mode", hubMode()}});
  if (awaySaid() != awayBefore) sayJson({{"away", awaySaid()}});
}

void HubCarrier::setAwayNow(bool away) {
  if (away == awayNow_) return;
  const bool before = awaySaid();
  awayNow_ = away;
  if (linkedAndSignedIn() && awaySaid() != before) sayJson({{"away", awaySaid()}});
}

void HubCarrier::setPush(std::optional<base::Json> push) {
  const bool either = push.has_value() || push_.has_value();
  push_ = std::move(push);
  if (linkedAndSignedIn() && either) sayJson({{"push", push_ ? *push_ : base::Json()}});
}

std::optional<std::int64_t> HubCarrier::lastSeen(const std::string& id) const {
  auto it = lastSeen_.find(id);
  return it == lastSeen_.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
}

void HubCarrier::presenceTickUp() {
  ++presenceTick_;
  presenceChanges_.add(presenceTick_);
}

void HubCarrier::presence(const base::Json& m) {
  auto number = [&](const char* key) -> std::optional<std::int64_t> {
    auto it = m.find(key);
    if (it == m.end() || !it->is_number()) return std::nullopt;
    return base::readInt(m, key);
  };
  if (m.contains("here") && m["here"].is_array()) {
    auto here = ids(m["here"]);
    auto away = ids(m.value("away", base::Json()));
    auto busy = ids(m.value("busy", base::Json()));
    if (!here || !away || !busy) return;
    const std::set<std::string> listed(here->begin(), here->end());
    here_.insert(listed.begin(), listed.end());
    std::erase_if(away_, [&](const std::string& id) { return listed.contains(id); });
    away_.insert(away->begin(), away->end());
    std::erase_if(busy_, [&](const std::string& id) { return listed.contains(id); });
    busy_.insert(busy->begin(), busy->end());
    if (m.contains("seen") && m["seen"].is_object()) {
      for (const auto& [id, at] : m["seen"].items()) {
        if (at.is_number()) lastSeen_[id] = static_cast<std::int64_t>(at.get<double>());
      }
    }
  } else if (m.contains("came") && m["came"].is_string()) {
    const std::string id = m["came"].get<std::string>();
    here_.insert(id);
    away_.erase(id);
    busy_.erase(id);
  } else if (m.contains("went") && m["went"].is_string()) {
    const std::string id = m["went"].get<std::string>();
    here_.erase(id);
    away_.erase(id);
    busy_.erase(id);
    lastSeen_[id] = number("at").value_or(clock_.epochMs());
  } else if (m.contains("away") && m["away"].is_string()) {
    const std::string id = m["away"].get<std::string>();
    if (base::readTrue(m, "is")) {
      away_.insert(id);
      if (auto at = number("at")) lastSeen_[id] = *at;
    } else {
      away_.erase(id);
    }
  } else if (m.contains("busy") && m["busy"].is_string()) {
    const std::string id = m["busy"].get<std::string>();
    if (base::readTrue(m, "is")) {
      busy_.insert(id);
    } else {
      busy_.erase(id);
    }
  } else {
    return;
  }
  presenceTickUp();
}

}  // namespace net
