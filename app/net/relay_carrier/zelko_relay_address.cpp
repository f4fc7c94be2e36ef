#include "app/net/relay_carrier/zelko_relay_address.h"
#include "base/text.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace net {
namespace {

constexpr std::string_view kScheme = "zelko-relay://";



bool isLowerHex(std::string_view s, std::size_t length) {
  return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

bool isZelkoRelay(std::string_view text) {
  return base::asciiLower(base::trimmed(text)).rfind(kScheme, 0) == 0;
}

bool isHubAddress(std::string_view text) {
  if (text.size() > 200) return false;
  std::string_view rest;
  if (text.rfind("wss://", 0) == 0) {
    rest = text.substr(6);
  } else if (text.rfind("ws://", 0) == 0) {
    rest = text.substr(5);
  } else {
    return false;
  }
  if (rest.size() <= 4 || rest.substr(rest.size() - 4) != "/hub") return false;
  return std::none_of(rest.begin(), rest.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '?' || c == '#' || c == '@';
  });
}

std::optional<ZelkoRelayAddress> ZelkoRelayAddress::parse(std::string_view text) {
  const std::string_view t = base::trimmed(text);
  if (t.size() >= 401 || !isZelkoRelay(t)) return std::nullopt;
  const std::string value(t);
  GUri* uri = g_uri_parse(value.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  if (!uri) return std::nullopt;
  std::optional<ZelkoRelayAddress> result;
  const char* host = g_uri_get_host(uri);
  const char* path = g_uri_get_path(uri);
  const char* query = g_uri_get_query(uri);
  const std::string relay = host ? base::asciiLower(host) : "";
  const bool shapeOk = isLowerHex(relay, 32) && g_uri_get_port(uri) == -1 &&
                       g_uri_get_userinfo(uri) == nullptr &&
                       (path == nullptr || *path == '\0' || std::string_view(path) == "/") &&
                       g_uri_get_fragment(uri) == nullptr;
  if (shapeOk) {
    ZelkoRelayAddress address{relay, std::nullopt, std::nullopt};
    bool ok = true;
    if (query != nullptr) {
      GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
      if (!params) {
        ok = false;
      } else {
        if (auto* n = static_cast<const char*>(g_hash_table_lookup(params, "n"))) {
          address.node = base::asciiLower(n);
          ok = isLowerHex(*address.node, 64);
        }
        if (auto* via = static_cast<const char*>(g_hash_table_lookup(params, "via"))) {
          address.via = via;
          ok = ok && isHubAddress(*address.via);
        }
        g_hash_table_unref(params);
      }
    }
    if (ok) result = std::move(address);
  }
  g_uri_unref(uri);
  return result;
}

}  // namespace net
