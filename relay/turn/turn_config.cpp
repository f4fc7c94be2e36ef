#include "relay/turn/turn_config.h"

#include "relay/sha1/sha1.h"

namespace relay {

std::optional<base::OrderedJson> TurnConfig::serverFor(std::string_view id,
                                                       std::chrono::system_clock::time_point now) const {
  if (!inUse()) return std::nullopt;
  auto expiry = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch() + lifetime).count();
  std::string username = std::to_string(expiry) + ":" + std::string(id.substr(0, 16));
  base::OrderedJson out = base::OrderedJson::object();
  out["urls"] = urls;
  out["username"] = username;
  out["credential"] = base::toBase64(hmacSha1(base::bytesOf(secret), base::bytesOf(username)));
  return out;
}

}  // namespace relay
