#include "app/net/homes/homes.h"

#include <algorithm>
#include <limits>

#include "base/bytes.h"

namespace net {

namespace {

const char* const homeKey = "net_home";
const char* const serialKey = "net_home_n";
const char* const relayScheme = "zelko-relay://";

base::Json homeMessage(const base::Json& record) {
  return base::Json{{"dir", "home"}, {"rec", record}};
}

std::optional<std::string> textOf(const base::Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Homes::Homes(Read read, std::shared_ptr<NetSigner> signer, Keep keep, std::vector<std::string> siteHosts,
             OfficialTable table, AskAt askAt, base::Clock& clock)
    : read_(std::move(read)),
      signer_(std::move(signer)),
      keep_(std::move(keep)),
      siteHosts_(std::move(siteHosts)),
      table_(std::move(table)),
      askAt_(std::move(askAt)),
      clock_(clock) {
  if (!askAt_) askAt_ = [this](std::string hub, std::string name) { return whoisAt(hub, name, clock_); };
  // A stored record of another account, damaged or expired, is dropped here and remade once the link is up.
  if (auto stored = base::parseJson(read_(homeKey)))
    record_ = HomeRecord::check(*stored, signer_->id(), std::nullopt, now());
}

Homes::~Homes() {
  dispose();
}

std::uint32_t Homes::count() const {
  std::int64_t stored = 0;
  const std::string text = read_(serialKey);
  if (!text.empty() && text.size() < 12 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    stored = std::min<std::int64_t>(std::stoll(text), std::numeric_limits<std::uint32_t>::max());
  const std::int64_t own = record_ ? record_->serial() : 0;
  return static_cast<std::uint32_t>(std::max(stored, own));
}

std::uint32_t Homes::next() const {
  const std::int64_t wanted = std::max<std::int64_t>(std::int64_t{count()} + 1, now() / 1000);
  return static_cast<std::uint32_t>(
      std::min<std::int64_t>(wanted, std::numeric_limits<std::uint32_t>::max()));
}

bool Homes::up() const {
  return carrier_ && carrier_->state() == CarrierState::up;
}

void Homes::attach(HubCarrier& carrier) {
  if (carrier_ == &carrier || disposed_) return;
  detach();
  carrier_ = &carrier;
  carrier.homesFirst = [this] { return first(); };
  carrier.homesKeptHere = [this](const std::string& id) { keptHere(id); };
  carrier.homesNoHome = [this] { noHome(); };
  heardSub_ = carrier.homes().listen([this](const base::Json& message) { heard(message); });
  stateSub_ = carrier.stateChanges().listen([this](const CarrierState& state) {
    if (state == CarrierState::up) (void)ensure();
  });
  if (carrier.state() == CarrierState::up) (void)ensure();
}

void Homes::detach() {
  if (carrier_) {
    carrier_->homesFirst = nullptr;
    carrier_->homesKeptHere = nullptr;
    carrier_->homesNoHome = nullptr;
  }
  heardSub_.cancel();
  stateSub_.cancel();
  carrier_ = nullptr;
}

base::Task<void> Homes::queue(std::function<base::Task<void>()> work) {
  auto piece = [](std::optional<base::Task<void>> previous,
                  std::function<base::Task<void>()> work) -> base::Task<void> {
    if (previous) {
      try {
        co_await *previous;
      } catch (...) {
      }
    }
    try {
      co_await work();
    } catch (...) {
      // One piece's failure never stops the pieces after it.
    }
  }(tail_, std::move(work));
  tail_ = piece;
  return piece;
}

base::Task<void> Homes::ensure() {
  return queue([this] { return ensureNow(); });
}

base::Task<void> Homes::ensureNow() {
  co_await base::boundTo(lifetime_);
  const auto address = here();
  if (!address || disposed_) co_return;
  // A move still running elsewhere keeps the old relay from getting a fresh record.
  if (movingTo_ && *movingTo_ != *address && now() - movingSince_ <= movingMs) co_return;
  movingTo_.reset();
  if (record_ && record_->addresses() == std::vector<std::string>{*address} &&
      now() - record_->time() < renewAfterMs)
    co_return;
  co_await make(*address);
}

base::Task<std::optional<HomeRecord>> Homes::make(std::string address) {
  co_await base::boundTo(lifetime_);
  std::optional<HomeRecord> made;
  std::vector<std::string> addresses{address};
  try {
    made = co_await HomeRecord::make(*signer_, std::move(addresses), next(), now());
  } catch (const std::exception& error) {
    if (disposed_) co_return std::nullopt;
    problem_ = std::string("Where this account lives could not be signed: ") + error.what();
    tell();
    co_return std::nullopt;
  }
  if (disposed_) co_return std::nullopt;
  record_ = made;
  problem_.reset();
  keep_(homeKey, base::compact(made->toJson()));
  keep_(serialKey, std::to_string(made->serial()));
  if (up()) send(base::Json::parse(base::compact(made->toJson())));
  tell();
  co_return made;
}

void Homes::send(const base::Json& record) {
  if (carrier_) carrier_->sayHandles(homeMessage(record));
}

void Homes::heard(const base::Json& message) {
  if (disposed_ || !message.is_object()) return;
  const std::string dir = base::readString(message, "dir");
  if (dir == "home?") return heardOwn(message);
  if (dir != "home") return;
  const std::string account = base::readString(message, "a");
  const bool own = account == signer_->id();
  if (own && answer_ && !answer_->isCompleted()) answer_->complete(message);
  if (base::readTrue(message, "ok")) {
    busy_.erase(account);
    const auto serial = base::readInt(message, "n");
    if (own && serial && *serial > std::int64_t{count()} && carrier_)
      carrier_->sayHandles(base::Json{{"dir", "home?"}, {"a", signer_->id()}});
    return;
  }
  const std::string err = base::readString(message, "err");
  if (err == "old" && own) {
    (void)queue([this]() -> base::Task<void> {
      co_await base::boundTo(lifetime_);
      if (auto address = here()) co_await make(*address);
    });
  } else if (err == "busy" && !account.empty()) {
    const int tries = ++busy_[account];
    if (tries > mostBusy) {
      busy_.erase(account);
      return;
    }
    retries_.emplace_back(
        base::Millis(3'000 * tries),
        [this, account, own] {
          if (!up()) return;
          if (own) {
            if (record_) send(base::Json::parse(base::compact(record_->toJson())));
            return;
          }
          for (const auto& [id, json] : kept_)
            if (id == account) send(json);
        },
        clock_);
  }
}

void Homes::heardOwn(const base::Json& message) {
  if (base::readString(message, "a") != signer_->id() || !message.contains("rec")) return;
  auto checked =
      HomeRecord::check(message["rec"], signer_->id(), base::toBase64(signer_->publicKey()), now());
  if (!checked || (record_ && !checked->newerThan(*record_))) return;
  if (checked->serial() > count()) keep_(serialKey, std::to_string(checked->serial()));
  if (livesHere(*checked)) {
    record_ = checked;
    keep_(homeKey, base::compact(checked->toJson()));
  }
  tell();
}

base::Task<void> Homes::moveTo(std::string address) {
  return queue([this, address] { return moveNow(address); });
}

base::Task<void> Homes::moveNow(std::string address) {
  co_await base::boundTo(lifetime_);
  const auto target = address.starts_with(relayScheme) ? std::optional(address) : canonicalHub(address);
  if (!target || disposed_) co_return;
  if (record_ && record_->addresses() == std::vector<std::string>{*target}) co_return;
  movingTo_ = *target;
  movingSince_ = now();
  answer_ = std::make_shared<base::Completer<base::Json>>();
  const auto made = co_await make(*target);
  if (!made || !up()) co_return;
  try {
    const base::Json reply = co_await base::timeout(answer_->task(), base::Millis(4'000), clock_);
    if (!base::readTrue(reply, "ok") && base::readString(reply, "err") == "busy") {
      answer_ = std::make_shared<base::Completer<base::Json>>();
      co_await base::sleep(base::Millis(3'000), clock_);
      if (up()) send(base::Json::parse(base::compact(made->toJson())));
      co_await base::timeout(answer_->task(), base::Millis(4'000), clock_);
    }
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
  if (beforeLeaving) {
    try {
      co_await base::timeout(beforeLeaving(), base::Millis(5'000), clock_);
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
}

void Homes::give(const base::Json& record) {
  const auto account = textOf(record, "a");
  if (!account || disposed_) return;
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& e) { return e.first == *account; });
  if (it != kept_.end())
    it->second = record;
  else
    kept_.emplace_back(*account, record);
  if (up() && elsewhere(record)) send(record);
}

std::optional<base::Json> Homes::forget(const std::string& accountId) {
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& e) { return e.first == accountId; });
  if (it == kept_.end()) return std::nullopt;
  base::Json dropped = std::move(it->second);
  kept_.erase(it);
  return dropped;
}

bool Homes::elsewhere(const base::Json& record) const {
  if (!carrier_ || !record.contains("h") || !record["h"].is_array()) return false;
  std::vector<std::string> addresses;
  for (const auto& entry : record["h"])
    if (entry.is_string()) addresses.push_back(entry.get<std::string>());
  return !namesHere(addresses);
}

std::vector<base::Json> Homes::first() const {
  std::vector<base::Json> out;
  if (record_ && livesHere(*record_))
    out.push_back(homeMessage(base::Json::parse(base::compact(record_->toJson()))));
  for (const auto& [id, json] : kept_)
    if (elsewhere(json)) out.push_back(homeMessage(json));
  return out;
}

void Homes::keptHere(const std::string& accountId) {
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const auto& e) { return e.first == accountId; });
  if (it == kept_.end() || !up() || !carrier_->relay() || !carrier_->relay()->fed || !elsewhere(it->second))
    return;
  if (auto last = offered_.find(accountId); last != offered_.end() && now() - last->second < offerEveryMs)
    return;
  offered_[accountId] = now();
  std::erase_if(offered_, [&](const auto& entry) {
    return std::none_of(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == entry.first; });
  });
  send(it->second);
}

void Homes::noHome() {
  if (!record_ || !up() || (lastNoHome_ && now() - *lastNoHome_ < 60'000) || !livesHere(*record_)) return;
  lastNoHome_ = now();
  send(base::Json::parse(base::compact(record_->toJson())));
}

std::optional<std::string> Homes::addressOf(const std::optional<HubRelay>& card, const std::string& hub) {
  if (card && card->url)
    if (auto canonical = canonicalHub(*card->url)) return canonical;
  if (card && card->via)
    if (auto via = canonicalHub(*card->via)) return hostedAddress(card->id, *via);
  return canonicalHub(hub);
}

std::optional<std::string> Homes::here() const {
  if (!carrier_) return std::nullopt;
  return addressOf(carrier_->relay(), carrier_->url());
}

bool Homes::ownHost(const std::string& address) const {
  const std::string host = HubCarrier::hostOf(address);
  return !host.empty() && std::find(siteHosts_.begin(), siteHosts_.end(), host) != siteHosts_.end();
}

bool Homes::ownRelayByAlias() const {
  if (!carrier_ || !ownHost(carrier_->url())) return false;
  const auto& card = carrier_->relay();
  return !card || !card->url || ownHost(*card->url);
}

bool Homes::namesHere(const std::vector<std::string>& addresses) const {
  if (!carrier_) return false;
  const auto in = here();
  const auto carrierHub = canonicalHub(carrier_->url());
  const auto& card = carrier_->relay();
  const bool alias = ownRelayByAlias();
  for (const auto& a : addresses) {
    const auto canonical = canonicalHub(a);
    if (in && (a == *in || canonical == in)) return true;
    if (canonical && canonical == carrierHub) return true;
    if (card && !card->id.empty() &&
        (a == relayScheme + card->id || a.starts_with(relayScheme + card->id + "?")))
      return true;
    if (alias && canonical && ownHost(a)) return true;
  }
  return false;
}

bool Homes::isHere(const std::string& host) const {
  const auto hub = hubOfHost(host);
  if (!carrier_ || !hub) return false;
  if (hub == here() || hub == canonicalHub(carrier_->url())) return true;
  return ownRelayByAlias() && ownHost(*hub);
}

bool Homes::onOfficial() const {
  return carrier_ && officialRelayAt(carrier_->url(), table_, siteHosts_).has_value();
}

bool Homes::sameNetwork(const std::vector<std::string>& addresses) const {
  if (namesHere(addresses)) return true;
  if (!onOfficial()) return false;
  return std::any_of(addresses.begin(), addresses.end(), [&](const std::string& a) {
    return officialRelayAt(a, table_, siteHosts_).has_value();
  });
}

bool Homes::sameNetworkHost(const std::string& host) const {
  if (isHere(host)) return true;
  const auto hub = hubOfHost(host);
  return onOfficial() && hub && officialRelayAt(*hub, table_, siteHosts_).has_value();
}

std::optional<std::string> Homes::directoryHost() const {
  if (!onOfficial() || table_.empty()) return std::nullopt;
  const std::string host = table_.front().host();
  if (isHere(host)) return std::nullopt;
  return host;
}

base::Task<std::optional<FoundOnRelay>> Homes::whois(std::string name, std::string host, bool dial) {
  co_await base::boundTo(lifetime_);
  const auto hub = hubOfHost(host);
  if (!hub) throw HomeError("\"" + host + "\" isn't a relay's address.");
  if (!dialableRelayHost(host))
    throw HomeError("\"" + host +
                    "\" isn't a relay this app can ask: a relay's address is a name on the internet, on the "
                    "usual port.");
  if (up() && carrier_->relay() && carrier_->relay()->fed) {
    const auto answer = co_await askOwn(*carrier_, name, host);
    if (answer) {
      const base::Json& a = *answer;
      if (base::readString(a, "dir") == "err") {
        const auto err = textOf(a, "err");
        throw HomeError(err ? *err : "That did not work.");
      }
      const auto id = textOf(a, "id");
      const auto key = textOf(a, "key");
      if (id && key) {
        FoundOnRelay found{*id, *key, std::nullopt, base::readTrue(a, "here"), true};
        if (a.contains("home")) found.home = HomeRecord::check(a["home"], *id, *key, now());
        co_return found;
      }
      const auto why = textOf(a, "why");
      if (!a.contains("why")) co_return std::nullopt;
      if (why == "off") throw HomeError("Your relay doesn't pass messages to " + host + ".");
      if (why == "refused") throw HomeError(host + " doesn't take messages from your relay.");
    }
  }
  if (!dial) throw HomeError(host + " can't be asked through your relay just now.");
  std::optional<WhoisAnswer> at;
  try {
    at = co_await askAt_(*hub, name);
  } catch (const RelayAskError& error) {
    throw HomeError(error.what());
  }
  if (!at) co_return std::nullopt;
  FoundOnRelay found{at->id, at->key, HomeRecord::check(at->home, at->id, at->key, now()), false, at->talks};
  co_return found;
}

base::Task<std::optional<base::Json>> Homes::askOwn(HubCarrier& carrier, std::string name, std::string host) {
  co_await base::boundTo(lifetime_);
  auto result = std::make_shared<base::Completer<std::optional<base::Json>>>();
  base::Subscription listening = carrier.handles().listen([result, name, host](const base::Json& m) {
    if (result->isCompleted() || !m.is_object()) return;
    const std::string dir = base::readString(m, "dir");
    const bool sameAt = textOf(m, "at") == std::optional(host);
    if ((dir == "whois" && textOf(m, "name") == std::optional(name) && sameAt) ||
        (dir == "err" && base::readString(m, "about") == "whois" && sameAt))
      result->complete(std::optional<base::Json>(m));
  });
  if (!carrier.sayHandles(base::Json{{"dir", "whois"}, {"name", name}, {"at", host}})) co_return std::nullopt;
  try {
    co_return co_await base::timeout(result->task(), base::Millis(12'000), clock_);
  } catch (const base::TimeoutError&) {
    co_return std::nullopt;
  }
}

void Homes::dispose() {
  if (disposed_) return;
  disposed_ = true;
  detach();
  retries_.clear();
  changes_.close();
}

}  // namespace net
