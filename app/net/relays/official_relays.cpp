#include "app/net/relays/official_relays.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <algorithm>

#include "app/net/tunnel/outgoing.h"
#include "base/gio_task.h"
#include "base/text.h"

#ifndef ZELKO_OFFICIAL_RELAYS
#define ZELKO_OFFICIAL_RELAYS ""
#endif
#ifndef ZELKO_SITE_HOSTS
#define ZELKO_SITE_HOSTS ""
#endif

namespace net {
namespace {

struct Authority {
  std::string scheme;
  std::string host;
  int port = -1;
};

std::optional<Authority> authorityOf(const std::string& address) {
  GUri* uri = g_uri_parse(std::string(base::trimmed(address)).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  Authority a{base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : ""),
              base::asciiLower(g_uri_get_host(uri) ? g_uri_get_host(uri) : ""), g_uri_get_port(uri)};
  g_uri_unref(uri);
  return a;
}

std::vector<std::string> deploymentSiteHosts() {
  std::vector<std::string> hosts;
  const std::string list = ZELKO_SITE_HOSTS;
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

std::string OfficialRelay::host() const {
  auto a = authorityOf(hub);
  if (!a) return "";
  return a->port == -1 ? a->host : a->host + ":" + std::to_string(a->port);
}

std::string OfficialRelay::meshUrl() const {
  auto a = authorityOf(hub);
  const bool plain = a && a->scheme == "ws";
  return std::string(plain ? "http://" : "https://") + host() + "/mesh";
}

OfficialTable officialTableFrom(const std::string& text) {
  OfficialTable table;
  auto value = base::parseJson(text);
  if (!value || !value->is_array()) return table;
  for (const auto& item : *value) {
    if (!item.is_object()) continue;
    OfficialRelay relay{base::readString(item, "code"),    base::readString(item, "city"), 0, 0,
                        base::readString(item, "country"), base::readString(item, "hub")};
    if (item.contains("lon") && item["lon"].is_number()) relay.lon = item["lon"].get<double>();
    if (item.contains("lat") && item["lat"].is_number()) relay.lat = item["lat"].get<double>();
    if (relay.code.empty() || !authorityOf(relay.hub)) continue;
    table.push_back(std::move(relay));
  }
  return table;
}

const OfficialTable& officialTable() {
  static const OfficialTable table = officialTableFrom(ZELKO_OFFICIAL_RELAYS);
  return table;
}

bool isAt(const OfficialRelay& relay, const std::string& address, const OfficialTable& table,
          const std::vector<std::string>& siteHosts) {
  const auto a = authorityOf(address);
  const auto own = authorityOf(relay.hub);
  if (!a || !own || a->host.empty()) return false;
  if (a->host == own->host && (own->port == -1 || own->port == a->port)) return true;
  if (!table.empty() && table.front() == relay)
    return std::any_of(siteHosts.begin(), siteHosts.end(),
                       [&](const std::string& site) { return withoutWww(site) == withoutWww(a->host); });
  return false;
}

std::optional<OfficialRelay> officialRelayAt(const std::string& address, const OfficialTable& table,
                                             const std::vector<std::string>& siteHosts) {
  for (const auto& relay : table)
    if (isAt(relay, address, table, siteHosts)) return relay;
  return std::nullopt;
}

std::optional<OfficialRelay> officialRelayAt(const std::string& address) {
  static const std::vector<std::string> sites = deploymentSiteHosts();
  return officialRelayAt(address, officialTable(), sites);
}

std::string sharedHubFor(const std::string& address) {
  if (officialRelayAt(address)) return officialTable().front().hub;
  return address;
}

std::string roomsKeptAt(const std::string& address, const std::optional<std::string>& rooms) {
  return rooms ? *rooms : sharedHubFor(address);
}

OfficialRelays::OfficialRelays(OfficialTable table, Ask ask, std::vector<std::string> siteHosts,
                               base::Clock& clock)
    : table_(std::move(table)), ask_(std::move(ask)), siteHosts_(std::move(siteHosts)), clock_(clock) {
  if (!ask_) ask_ = [](const OfficialRelay& relay) { return askRelay(relay); };
}

OfficialRelays& OfficialRelays::instance() {
  static OfficialRelays* shared = new OfficialRelays(officialTable(), {}, deploymentSiteHosts());
  return *shared;
}

std::optional<RelayStatus> OfficialRelays::statusOf(const OfficialRelay& relay) const {
  auto it = statuses_.find(relay.code);
  if (it == statuses_.end()) return std::nullopt;
  return it->second;
}

std::optional<base::Json> OfficialRelays::meshFrom(const std::string& text) {
  auto value = base::parseJson(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::map<std::string, RelayLinkStatus> OfficialRelays::linksFrom(
    const std::optional<base::Json>& mesh) const {
  std::map<std::string, RelayLinkStatus> links;
  if (!mesh || !mesh->contains("links") || !(*mesh)["links"].is_array()) return links;
  for (const auto& item : (*mesh)["links"]) {
    if (!item.is_object() || !item.contains("url") || !item["url"].is_string()) continue;
    auto relay = officialRelayAt(item["url"].get<std::string>(), table_, siteHosts_);
    if (!relay) continue;
    RelayLinkStatus link;
    if (item.contains("ms") && item["ms"].is_number_integer() && item["ms"].get<std::int64_t>() >= 0)
      link.ms = static_cast<int>(item["ms"].get<std::int64_t>());
    link.up = item.contains("up") && item["up"].is_boolean() && item["up"].get<bool>();
    links[relay->code] = link;
  }
  return links;
}

base::Task<void> OfficialRelays::refresh() {
  co_await base::boundTo(lifetime_);
  if (running_) co_return;
  running_ = true;
  // The raced probes are kept here: a limit only watches its task, it does not hold it.
  std::vector<base::Task<std::optional<MeshAnswer>>> probes;
  std::vector<base::Task<std::optional<MeshAnswer>>> asks;
  for (const auto& relay : table_) {
    probes.push_back(ask_(relay));
    asks.push_back(base::timeout(probes.back(), askLimit, clock_));
  }
  for (std::size_t i = 0; i < table_.size(); ++i) {
    std::optional<MeshAnswer> answer;
    try {
      answer = co_await asks[i];
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
    if (answer)
      statuses_[table_[i].code] = RelayStatus{true, answer->ms, linksFrom(answer->mesh)};
    else
      statuses_[table_[i].code] = RelayStatus{};
  }
  running_ = false;
  changes_.add(0);
}

void OfficialRelays::addListener() {
  if (listeners_++ > 0) return;
  refresh().whenDone([] {});
  timer_ = base::Timer::periodic(
      period, [this] { refresh().whenDone([] {}); }, clock_);
}

void OfficialRelays::removeListener() {
  if (listeners_ == 0) return;
  if (--listeners_ == 0) timer_.cancel();
}

namespace {

struct Reply {
  int ms = 0;
  unsigned status = 0;
  std::string body;
};

constexpr gsize kBodyCap = 262'144;

base::Task<Reply> getOnce(SoupSession* session, std::string url) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (!message) throw std::runtime_error("not an address");
  const gint64 began = g_get_monotonic_time();
  GInputStream* stream = co_await base::gioCall<GInputStream*>(
      [&](GAsyncReadyCallback done, gpointer data) {
        soup_session_send_async(session, message, G_PRIORITY_DEFAULT, nullptr, done, data);
      },
      [](GObject* source, GAsyncResult* result) {
        GError* error = nullptr;
        GInputStream* s = soup_session_send_finish(SOUP_SESSION(source), result, &error);
        base::throwIfError(error);
        return s;
      });
  Reply reply;
  reply.ms = static_cast<int>((g_get_monotonic_time() - began) / 1000);
  reply.status = soup_message_get_status(message);
  g_object_unref(message);
  try {
    while (true) {
      GBytes* chunk = co_await base::gioCall<GBytes*>(
          [&](GAsyncReadyCallback done, gpointer data) {
            g_input_stream_read_bytes_async(stream, 16384, G_PRIORITY_DEFAULT, nullptr, done, data);
          },
          [](GObject* source, GAsyncResult* result) {
            GError* error = nullptr;
            GBytes* b = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
            base::throwIfError(error);
            return b;
          });
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(chunk, &size));
      if (size == 0) {
        g_bytes_unref(chunk);
        break;
      }
      // A report this large is no mesh report; reading on would only let a server fill memory.
      if (reply.body.size() + size > kBodyCap) {
        g_bytes_unref(chunk);
        throw std::runtime_error("answer too large");
      }
      reply.body.append(data, size);
      g_bytes_unref(chunk);
    }
  } catch (...) {
    g_input_stream_close(stream, nullptr, nullptr);
    g_object_unref(stream);
    throw;
  }
  g_input_stream_close(stream, nullptr, nullptr);
  g_object_unref(stream);
  if (!g_utf8_validate(reply.body.data(), static_cast<gssize>(reply.body.size()), nullptr))
    throw std::runtime_error("not UTF-8");
  co_return reply;
}

}  // namespace

base::Task<std::optional<MeshAnswer>> askRelay(OfficialRelay relay) {
  SoupSession* session = Outgoing::instance().probeSession(5, 10);
  std::optional<int> least;
  std::optional<std::string> body;
  bool failed = false;
  const std::string url = relay.meshUrl();
  for (int i = 0; i < 4 && !failed; ++i) {
    try {
      const Reply reply = co_await getOnce(session, url);
      least = least ? std::min(*least, reply.ms) : reply.ms;
      if (reply.status == 200) body = reply.body;
    } catch (const base::Cancelled&) {
      soup_session_abort(session);
      g_object_unref(session);
      throw;
    } catch (...) {
      failed = true;
    }
  }
  soup_session_abort(session);
  g_object_unref(session);
  if (failed || !least) co_return std::nullopt;
  co_return MeshAnswer{body ? OfficialRelays::meshFrom(*body) : std::nullopt, *least};
}

std::optional<OfficialRelay> fasterRelay(
    const std::string& address,
    const std::function<std::optional<RelayStatus>(const OfficialRelay&)>& statusOf,
    const OfficialTable& table, const std::vector<std::string>& siteHosts) {
  const auto current = officialRelayAt(address, table, siteHosts);
  if (!current || table.empty()) return std::nullopt;
  const std::string first = table.front().code;
  std::optional<OfficialRelay> kept;
  int keptMs = 0;
  for (const auto& relay : table) {
    const auto status = statusOf(relay);
    if (!status || !status->up || !status->ms) continue;
    if (relay.code != first) {
      auto link = status->links.find(first);
      if (link == status->links.end() || !link->second.up) continue;
    }
    if (!kept || *status->ms < keptMs) {
      kept = relay;
      keptMs = *status->ms;
    }
  }
  if (!kept || *kept == *current) return std::nullopt;
  const auto now = statusOf(*current);
  if (!now || !now->up || !now->ms) return kept;
  if (keptMs + std::max(25, *now->ms / 4) < *now->ms) return kept;
  return std::nullopt;
}

}  // namespace net
