#include "app/net/relays/relay_rewards.h"

#include <glib.h>

#include <cmath>

#include "app/net/relays/official_relays.h"
#include "app/net/sealing/net_crypto.h"
#include "base/text.h"

namespace net {

namespace {

// The files service's signed-request label; the rewards service checks claims the same way.
const char* const signedRequestLabel = "zelko-files v1";

std::int64_t wholeOr(const base::Json& object, const char* key, std::int64_t fallback) {
  const auto it = object.find(key);
  if (it == object.end()) return fallback;
  if (!it->is_number()) throw std::invalid_argument(std::string("\"") + key + "\" is not a number.");
  return it->is_number_float() ? static_cast<std::int64_t>(std::trunc(it->get<double>()))
                               : it->get<std::int64_t>();
}

void numberIfThere(const base::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it != object.end() && !it->is_number())
    throw std::invalid_argument(std::string("\"") + key + "\" is not a number.");
}

std::string pathOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  return path;
}

std::string textForm(const base::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return "null";
  return it->is_string() ? it->get<std::string>() : base::compact(*it);
}

}  // namespace

RewardRules RewardRules::from(const base::Json& value) {
  RewardRules rules;
  if (!value.is_object()) return rules;
  rules.daily = wholeOr(value, "daily", rules.daily);
  rules.perStep = wholeOr(value, "perStep", rules.perStep);
  rules.step = wholeOr(value, "step", rules.step);
  rules.most = wholeOr(value, "most", rules.most);
  if (const auto it = value.find("up"); it != value.end()) {
    if (!it->is_number()) throw std::invalid_argument("\"up\" is not a number.");
    rules.up = it->get<double>();
  }
  numberIfThere(value, "every");
  return rules;
}

std::optional<RewardedRelay> RewardedRelay::from(const base::Json& value) {
  if (!value.is_object() || !value.contains("relay") || !value["relay"].is_string() ||
      !value.contains("host") || !value["host"].is_string())
    return std::nullopt;
  RewardedRelay relay;
  relay.host = value["host"].get<std::string>();
  relay.linked = base::readTrue(value, "linked");
  relay.probes = wholeOr(value, "probes", 0);
  relay.up = wholeOr(value, "up", 0);
  relay.bytes = wholeOr(value, "bytes", 0);
  relay.paid = wholeOr(value, "paid", 0);
  numberIfThere(value, "last");
  return relay;
}

RelayRewards::RelayRewards(std::string base, Http http, base::Clock& clock)
    : base_(std::move(base)), http_(std::move(http)), clock_(clock) {}

base::Task<base::Json> RelayRewards::call(std::string method, std::string address,
                                          std::map<std::string, std::string> headers, base::Bytes body) {
  HttpAnswer answer;
  try {
    if (!http_) throw std::runtime_error("no client");
    answer =
        co_await base::timeout(http_(method, address, headers, body, most), base::Millis(20'000), clock_);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    throw RewardsError(unreachable);
  }
  const std::string text(answer.body.begin(), answer.body.end());
  std::optional<base::Json> value;
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) value = base::parseJson(text);
  const std::string said = "Corvel's relay said " + std::to_string(answer.status) + ".";
  if (value && value->is_object()) {
    if (answer.status < 300) co_return *value;
    const auto err = value->find("err");
    throw RewardsError(err != value->end() && err->is_string() ? err->get<std::string>() : said);
  }
  throw RewardsError(answer.status == 404 || answer.status < 300 ? notYet : said);
}

base::Task<RewardsList> RelayRewards::list() {
  const base::Json answer = co_await call("GET", base_, {}, {});
  RewardsList out;
  out.rules = RewardRules::from(answer.contains("rules") ? answer["rules"] : base::Json());
  if (answer.contains("relays")) {
    const auto& relays = answer["relays"];
    if (!relays.is_array()) throw std::invalid_argument("\"relays\" is not a list.");
    for (const auto& entry : relays)
      if (auto relay = RewardedRelay::from(entry)) out.relays.push_back(std::move(*relay));
  }
  co_return out;
}

base::Task<RewardsClaim> RelayRewards::claim(std::string hub, NetSigner& signer) {
  const std::string address = base_ + "/claim";
  const std::string bodyText = base::compact(base::Json{{"hub", std::string(base::trimmed(hub))}});
  base::Bytes body = base::bytesOf(bodyText);
  std::int64_t t = clock_.epochMs();
  if (t <= lastTime_) t = lastTime_ + 1;
  lastTime_ = t;
  const std::string statement = std::string(signedRequestLabel) + "\nPOST\n" + pathOf(address) + "\n" +
                                std::to_string(t) + "\n" + NetCrypto::hex(NetCrypto::sha256(body));
  const base::Bytes signature = co_await signer.sign(base::bytesOf(statement));
  std::map<std::string, std::string> headers{{"content-type", "application/json"},
                                             {"x-zelko-key", base::toBase64(signer.publicKey())},
                                             {"x-zelko-time", std::to_string(t)},
                                             {"x-zelko-sig", base::toBase64(signature)}};
  const base::Json answer = co_await call("POST", address, std::move(headers), std::move(body));
  co_return RewardsClaim{textForm(answer, "host"), textForm(answer, "relay")};
}

std::string rewardsBase() {
  const auto& table = officialTable();
  if (table.empty()) return "";
  return "https://" + table.front().host() + "/rewards";
}

}  // namespace net
