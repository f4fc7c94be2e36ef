#include <glib.h>

#include "app/net/relays/relay_address.h"
#include "app/net/relays/relay_check.h"
#include "app/net/service/net.h"
#include "base/log.h"
#include "base/text.h"

#ifndef ZELKO_HOME_HUB
#define ZELKO_HOME_HUB "ws://127.0.0.1:7780/hub"
#endif
#ifndef ZELKO_SITE_HOSTS
#define ZELKO_SITE_HOSTS ""
#endif

namespace net {
namespace {

struct UrlParts {
  std::string scheme;
  std::string host;
  int port = -1;
  std::string path;
  bool query = false;
};

std::optional<UrlParts> partsOf(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  UrlParts parts;
  parts.scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  parts.host = base::asciiLower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  parts.port = g_uri_get_port(uri);
  parts.path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  parts.query = g_uri_get_query(uri) != nullptr;
  g_uri_unref(uri);
  return parts;
}

std::vector<std::string> deploymentSiteHosts() {
  std::vector<std::string> hosts;
  std::string list = ZELKO_SITE_HOSTS;
  std::string::size_type from = 0;
  while (from <= list.size()) {
    const auto at = list.find(',', from);
    const std::string host = base::asciiLower(base::trimmed(list.substr(from, at - from)));
    if (!host.empty()) hosts.push_back(host);
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return hosts;
}

std::string withoutWww(const std::string& host) {
  return host.rfind("www.", 0) == 0 ? host.substr(4) : host;
}

}  // namespace

const std::string& Net::homeHub() {
  // A relay of one's own for this run (scripts and window tests start one on a port they choose); only a
  // relay address is taken, anything else leaves the built-in one.
  static const std::string address = [] {
    const char* given = g_getenv("ZELKO_HOME_HUB");
    const std::string text = given ? std::string(base::trimmed(given)) : std::string();
    const auto parts = partsOf(text);
    if (parts && (parts->scheme == "ws" || parts->scheme == "wss") && !parts->host.empty()) return text;
    return std::string(ZELKO_HOME_HUB);
  }();
  return address;
}

bool Net::isFormerDefaultHubOf(const std::string& address, const std::string& home,
                               const std::vector<std::string>& siteHosts) {
  const auto parts = partsOf(std::string(base::trimmed(address)));
  if (!parts || parts->scheme != "wss" || parts->port != -1 || parts->path != "/hub" || parts->query)
    return false;
  const auto homeParts = partsOf(home);
  if (homeParts && parts->host == homeParts->host) return false;
  const std::string host = withoutWww(parts->host);
  for (const auto& site : siteHosts)
    if (withoutWww(site) == host) return true;
  return false;
}

bool Net::isFormerDefaultHub(const std::string& address) {
  return isFormerDefaultHubOf(address, homeHub(), deploymentSiteHosts());
}

std::string Net::hubUrl() const {
  const std::string chosen(base::trimmed(choice("net_hub", "")));
  if (chosen.empty() || isFormerDefaultHub(chosen)) return homeHub();
  return chosen;
}

std::vector<std::string> Net::siteHosts() {
  return deploymentSiteHosts();
}

void Net::makeHomes() {
  homes_ =
      std::make_unique<Homes>([this](const std::string& key) { return choice(key, ""); }, signer_,
                              [this](const std::string& key, const std::string& value) { keep(key, value); },
                              deploymentSiteHosts(), officialTable(), Homes::AskAt(), clock_);
  homes_->attach(*hub_);
  subscriptions_.push_back(homes_->changes().listen([this](const int&) { notify(); }));
}

std::unique_ptr<HubCarrier> Net::hubFor(const std::string& address, std::shared_ptr<NetSigner> signer) {
  auto carrier = std::make_unique<HubCarrier>(std::move(signer), address, hubDialer, clock_);
  if (push_) carrier->setPush(push_);
  carrier->device = deviceId_;
  HubCarrier* raw = carrier.get();
  carrier->passPhrase = [this, raw] { return passFor(raw->url()); };
  auto keyOf = [raw](const std::string& room) {
    return "hub_room_at|" + raw->roomStore().value_or(raw->url()) + "|" + room;
  };
  carrier->joinedAtOf = [this, keyOf](const std::string& room) -> std::optional<std::int64_t> {
    const std::string text = recall(keyOf(room));
    try {
      std::size_t used = 0;
      const std::int64_t at = std::stoll(text, &used);
      if (used == text.size()) return at;
    } catch (...) {
    }
    return std::nullopt;
  };
  carrier->keepJoinedAt = [this, keyOf](const std::string& room, std::int64_t at) {
    remember(keyOf(room), std::to_string(at));
  };
  followHub(*carrier);
  return carrier;
}

void Net::followHub(HubCarrier& carrier) {
  hubPresence_ = carrier.presenceChanges().listen([this](const std::int64_t&) {
    ++presenceChanges_;
    notify();
  });
  carrier.setAwayNow(false);
  carrier.setMode(mode_);
  if (!watched_.empty()) carrier.watch(std::vector<std::string>(watched_.begin(), watched_.end()));
}

std::optional<std::string> Net::passFor(const std::string& address) const {
  // A relay hosted here is not in this build, so only a kept join pass can answer.
  if (joinPass_ && joinPass_->second == address) return joinPass_->first;
  return std::nullopt;
}

base::Task<void> Net::keepJoinPass(std::string address, std::string pass) {
  co_await base::boundTo(lifetime_);
  pass = std::string(base::trimmed(pass));
  std::string secret;
  if (pass.empty()) {
    joinPass_.reset();
  } else {
    joinPass_ = std::make_pair(pass, address);
    base::OrderedJson record = base::OrderedJson::object();
    record["u"] = address;
    record["p"] = pass;
    secret = base::compact(record);
  }
  if (!ground_) co_return;
  try {
    co_await ground_->secretKeep("relay_pass", secret);
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> Net::readJoinPass() {
  co_await base::boundTo(lifetime_);
  joinPass_.reset();
  try {
    const auto text = co_await ground_->secretRead("relay_pass");
    const auto value = base::parseJson(text.value_or(""));
    if (value && value->is_object()) {
      const auto u = value->find("u");
      const auto p = value->find("p");
      if (u != value->end() && p != value->end() && u->is_string() && p->is_string() &&
          !p->get<std::string>().empty())
        joinPass_ = std::make_pair(p->get<std::string>(), u->get<std::string>());
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> Net::setRelayPass(std::string pass) {
  co_await base::boundTo(lifetime_);
  co_await keepJoinPass(hubUrl(), pass);
  if (hub_) hub_->passAgain();
  notify();
}

base::Task<void> Net::setHub(std::string address, std::optional<HubRelay> relay,
                             std::optional<std::string> pass) {
  co_await base::boundTo(lifetime_);
  const std::string trimmed(base::trimmed(address));
  const std::string target = trimmed.empty() ? homeHub() : trimmed;
  if (const auto home = Homes::addressOf(relay, target); home && homes_) {
    base::Task<void> moving = homes_->moveTo(*home);
    const base::Millis limit{10'000};
    try {
      co_await base::timeout(std::move(moving), limit, clock_);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  set("net_hub", trimmed);
  if (pass) {
    std::string passFor = trimmed;
    if (passFor.empty()) passFor = homeHub();
    co_await keepJoinPass(std::move(passFor), *pass);
  }
  if (!switchboard_ || !hub_ || !myId_) co_return;
  try {
    co_await hub_->stop();
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  hubPresence_.cancel();
  // The old carrier may still finish work it started; it goes with the Net.
  retiredHubs_.push_back(std::move(hub_));
  hub_ = hubFor(hubUrl(), signer_);
  if (homes_) homes_->attach(*hub_);
  ++presenceChanges_;
  subscriptions_.push_back(hub_->stateChanges().listen([this](const CarrierState&) { notify(); }));
  switchboard_->add(hub_.get());
  if (ledgerCheck_) ledgerCheck_->routesChanged();
  ownAgain();
  co_await apply();
  notify();
}

base::Task<UseRelay> Net::useRelay(std::string address, AskFirst askFirst, Decide decide) {
  co_await base::boundTo(lifetime_);
  const auto tidy = tidyRelayAddress(address);
  if (!tidy) co_return UseRelay{false, notARelayAddress()};
  if (tidy->empty() || *tidy == homeHub() || isFormerDefaultHub(*tidy)) {
    choseRelay();
    if (!onDefaultHub()) co_await setHub(std::string());
    co_return UseRelay{};
  }
  if (*tidy == hubUrl()) {
    choseRelay();
    co_return UseRelay{};
  }
  if (askFirst && !co_await askFirst(*tidy)) co_return UseRelay{true, std::nullopt};
  const RelayCheck check = co_await checkRelay(*tidy, clock_);
  if (check.error) co_return UseRelay{false, check.error};
  std::optional<std::string> pass;
  if (decide) {
    const RelayDecision decision = co_await decide(*tidy, check);
    if (!decision.yes) co_return UseRelay{true, std::nullopt};
    if (decision.pass) pass = std::string(base::trimmed(*decision.pass));
  }
  // No relay is hosted on this device in this build, so a relay that asks for a pass needs one.
  if (check.pass && (!pass || pass->empty())) co_return UseRelay{false, std::string(asksPass)};
  choseRelay();
  co_await setHub(*tidy, check.relay, pass);
  co_return UseRelay{};
}

}  // namespace net
