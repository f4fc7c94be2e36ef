#include "app/net/relays/added_relays.h"

#include <glib.h>

#include <algorithm>

#include "app/net/relays/relay_address.h"
#include "app/net/service/net.h"
#include "base/text.h"

namespace net {

AddedRelays::AddedRelays(Read read, Write write, Check check, OfficialTable table,
                         std::vector<std::string> siteHosts, base::Clock& clock)
    : read_(std::move(read)),
      write_(std::move(write)),
      check_(std::move(check)),
      table_(std::move(table)),
      siteHosts_(std::move(siteHosts)),
      clock_(clock) {}

AddedRelays& AddedRelays::instance() {
  // Lives as long as the app, like the network service it reads through.
  static AddedRelays* shared =
      new AddedRelays([] { return Net::instance().recall("net_relays"); },
                      [](const std::string& text) { Net::instance().setChoice("net_relays", text); },
                      [](const std::string& address) { return checkRelay(address); });
  return *shared;
}

std::vector<std::string> AddedRelays::urls() const {
  std::vector<std::string> list;
  auto value = base::parseJson(read_ ? read_() : std::string());
  if (!value || !value->is_array()) return list;
  for (const auto& item : *value) {
    if (!item.is_string()) continue;
    auto tidy = tidyRelayAddress(item.get<std::string>());
    if (tidy && !tidy->empty() && std::find(list.begin(), list.end(), *tidy) == list.end())
      list.push_back(*tidy);
  }
  return list;
}

AddedRelayStatus AddedRelays::statusOf(const RelayCheck& check, std::int64_t at,
                                       const std::optional<RelayPlace>& before) {
  AddedRelayStatus status;
  status.up = check.ok();
  if (status.up && check.rtt) status.ms = check.rtt->count() / 1000;
  status.linked = check.relay && check.relay->fed;
  status.checkedAt = at;
  status.place = status.up ? check.place : before;
  return status;
}

void AddedRelays::write(const std::vector<std::string>& list) {
  if (write_) write_(base::Json(list).dump());
  changes_.add(0);
}

base::Task<std::optional<std::string>> AddedRelays::add(std::string text) {
  co_await base::boundTo(lifetime_);
  const auto tidy = tidyRelayAddress(text);
  if (!tidy || tidy->empty()) co_return notARelayAddress();
  if (officialRelayAt(*tidy, table_, siteHosts_)) co_return std::string(ownRelay);
  auto list = urls();
  if (std::find(list.begin(), list.end(), *tidy) != list.end()) co_return std::nullopt;
  if (list.size() >= most) co_return std::string(full);
  const RelayCheck check = co_await check_(*tidy);
  if (check.error) co_return check.error;
  statuses_[*tidy] = statusOf(check, clock_.epochMs(), std::nullopt);
  list = urls();
  if (std::find(list.begin(), list.end(), *tidy) == list.end()) list.push_back(*tidy);
  write(list);
  co_return std::nullopt;
}

void AddedRelays::remove(const std::string& address) {
  auto list = urls();
  auto it = std::find(list.begin(), list.end(), address);
  if (it == list.end()) return;
  list.erase(it);
  statuses_.erase(address);
  write(list);
}

base::Task<void> AddedRelays::refresh() {
  co_await base::boundTo(lifetime_);
  const auto list = urls();
  if (running_ || list.empty()) co_return;
  running_ = true;
  const std::int64_t at = clock_.epochMs();
  std::vector<base::Task<RelayCheck>> checks;
  for (const auto& address : list)
    checks.push_back(check_(address));
  try {
    for (std::size_t i = 0; i < list.size(); ++i) {
      RelayCheck check;
      try {
        check = co_await checks[i];
      } catch (const base::Cancelled&) {
        throw;
      } catch (const std::exception& error) {
        check.error = error.what();
      }
      std::optional<RelayPlace> before;
      if (auto known = statuses_.find(list[i]); known != statuses_.end()) before = known->second.place;
      statuses_[list[i]] = statusOf(check, at, before);
    }
  } catch (...) {
    running_ = false;
    throw;
  }
  running_ = false;
  changes_.add(0);
}

std::vector<std::pair<RelayPlace, std::string>> AddedRelays::placed() const {
  std::vector<std::pair<RelayPlace, std::string>> out;
  for (const auto& address : urls())
    if (auto it = statuses_.find(address); it != statuses_.end() && it->second.place)
      out.emplace_back(*it->second.place, address);
  return out;
}

std::string AddedRelays::hostOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return address;
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const int port = g_uri_get_port(uri);
  g_uri_unref(uri);
  if (host.empty()) return address;
  const int defaultPort = scheme == "ws" ? 80 : 443;
  return port != -1 && port != defaultPort ? host + ":" + std::to_string(port) : host;
}

void AddedRelays::addListener() {
  if (listeners_++ > 0) return;
  refresh().whenDone([] {});
  timer_ = base::Timer::periodic(
      period, [this] { refresh().whenDone([] {}); }, clock_);
}

void AddedRelays::removeListener() {
  if (listeners_ == 0) return;
  if (--listeners_ == 0) timer_.cancel();
}

}  // namespace net
