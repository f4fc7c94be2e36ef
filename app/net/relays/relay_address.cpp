#include "app/net/relays/relay_address.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "app/net/relay_carrier/zelko_relay_address.h"
#include "app/net/relays/official_relays.h"
#include "base/text.h"

namespace net {
namespace {

std::string escaped(const std::string& text) {
  gchar* e = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out = e;
  g_free(e);
  return out;
}

std::string canonical(const ZelkoRelayAddress& a) {
  std::string out = "zelko-relay://" + a.relay + "/";
  std::string query;
  if (a.node) query += "n=" + *a.node;
  if (a.via) query += (query.empty() ? "" : "&") + std::string("via=") + escaped(*a.via);
  return query.empty() ? out : out + "?" + query;
}

std::string hostPortOf(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri || !g_uri_get_host(uri)) {
    if (uri) g_uri_unref(uri);
    return address;
  }
  std::string h = g_uri_get_host(uri);
  if (g_uri_get_port(uri) != -1) h += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return h;
}

}  // namespace

std::string notARelayAddress() {
  return "That isn't a relay server's address. It looks like relay.example.org or "
         "wss://relay.example.org/hub.";
}

std::optional<std::string> tidyRelayAddress(const std::string& input) {
  std::string text(base::trimmed(input));
  if (text.empty()) return std::string();
  if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
    return std::nullopt;
  // App links to relays are opened by the links service, which this build has not yet.
  if (base::asciiLower(text).rfind("zelkomsg://", 0) == 0) return std::nullopt;
  if (isZelkoRelay(text)) {
    auto parsed = ZelkoRelayAddress::parse(text);
    if (!parsed) return std::nullopt;
    return canonical(*parsed);
  }
  if (text.find("://") == std::string::npos) text = "wss://" + text;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const std::string host = base::asciiLower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  const int port = g_uri_get_port(uri);
  const bool user = g_uri_get_userinfo(uri) != nullptr;
  std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  std::string mapped;
  if (scheme == "wss" || scheme == "https")
    mapped = "wss";
  else if (scheme == "ws" || scheme == "http")
    mapped = "ws";
  else
    return std::nullopt;
  if (host.empty() || user) return std::nullopt;
  // GLib drops the default port of http and https only; a written 443 after wss stays.
  const bool dropped = (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  if (path.size() < 4 || path.compare(path.size() - 4, 4, "/hub") != 0) path += "/hub";
  const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  std::string out = mapped + "://" + shownHost;
  if (port != -1 && !dropped) out += ":" + std::to_string(port);
  return out + path;
}

std::string relayInUseWords(const std::string& address) {
  const auto& table = officialTable();
  if (!table.empty() && address == table.front().hub) return "Corvel's relay (" + table.front().host() + ")";
  if (auto relay = officialRelayAt(address); relay && !(relay == table.front()))
    return "Corvel's relay in " + relay->city;
  if (auto hosted = ZelkoRelayAddress::parse(address))
    return "A relay in someone's app (" + hosted->relay.substr(0, 8) + "), over Direct";
  const std::string h = hostPortOf(address);
  if (officialRelayAt(address)) return "Corvel's relay (" + h + ")";
  return "Your own relay: " + h;
}

std::optional<std::string> relayHttpAt(const std::string& hub, const std::string& path,
                                       const std::map<std::string, std::string>& query) {
  GUri* uri = g_uri_parse(std::string(base::trimmed(hub)).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const int port = g_uri_get_port(uri);
  std::string hubPath = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  if ((scheme != "wss" && scheme != "ws") || host.empty()) return std::nullopt;
  const std::string base = hubPath.size() >= 4 && hubPath.compare(hubPath.size() - 4, 4, "/hub") == 0
                               ? hubPath.substr(0, hubPath.size() - 4)
                               : std::string();
  std::string out = (scheme == "wss" ? "https://" : "http://") + host;
  if (port != -1) out += ":" + std::to_string(port);
  out += base + path;
  std::string q;
  for (const auto& [key, value] : query)
    q += (q.empty() ? "?" : "&") + escaped(key) + "=" + escaped(value);
  return out + q;
}

}  // namespace net
