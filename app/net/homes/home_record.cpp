#include "app/net/homes/home_record.h"

#include <glib.h>

#include <algorithm>
#include <stdexcept>

#include "app/net/sealing/net_crypto.h"
#include "base/text.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

constexpr std::int64_t kMaxTime = (std::int64_t{1} << 53) - 1;

bool hex32(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool goodAddresses(const std::vector<std::string>& addresses) {
  return !addresses.empty() && addresses.size() <= 3 &&
         std::all_of(addresses.begin(), addresses.end(), HomeRecord::plain);
}

bool goodLabel(std::string_view label) {
  if (label.empty() || label.size() > 63) return false;
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!alnum(label.front()) || !alnum(label.back())) return false;
  return std::all_of(label.begin(), label.end(), [&](char c) { return alnum(c) || c == '-'; });
}

}  // namespace

bool HomeRecord::plain(const std::string& text) {
  return !text.empty() && text.size() <= 200 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= 33 && c <= 126; });
}

base::Bytes HomeRecord::signedBytes(const std::string& accountId, const std::vector<std::string>& addresses,
                                    std::uint32_t serial, std::int64_t timeMs) {
  base::Bytes out(relay::wire::kHomeRecord.begin(), relay::wire::kHomeRecord.end());
  const base::Bytes account = NetCrypto::unhex(accountId);
  out.insert(out.end(), account.begin(), account.end());
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(serial >> shift));
  const auto time = static_cast<std::uint64_t>(timeMs) & 0x00FF'FFFF'FFFF'FFFFULL;
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(time >> shift));
  out.push_back(static_cast<std::uint8_t>(addresses.size()));
  for (const auto& a : addresses) {
    out.push_back(static_cast<std::uint8_t>(a.size()));
    out.insert(out.end(), a.begin(), a.end());
  }
  return out;
}

base::Task<HomeRecord> HomeRecord::make(NetSigner& signer, std::vector<std::string> addresses,
                                        std::uint32_t serial, std::int64_t timeMs) {
  if (!goodAddresses(addresses)) throw std::invalid_argument("not addresses a home record can hold");
  if (serial == 0) throw std::invalid_argument("not a count a home record can hold");
  HomeRecord record;
  record.account_ = signer.id();
  record.key_ = signer.publicKey();
  record.addresses_ = std::move(addresses);
  record.serial_ = serial;
  record.time_ = timeMs;
  record.signature_ = co_await signer.sign(signedBytes(record.account_, record.addresses_, serial, timeMs));
  co_return record;
}

std::optional<HomeRecord> HomeRecord::check(const base::Json& value, const std::optional<std::string>& forId,
                                            const std::optional<std::string>& forKey, std::int64_t nowMs) {
  if (!value.is_object() || !value.contains("v") || value["v"] != 1) return std::nullopt;
  const auto a = value.find("a");
  const auto k = value.find("k");
  const auto h = value.find("h");
  const auto s = value.find("s");
  if (a == value.end() || k == value.end() || h == value.end() || s == value.end()) return std::nullopt;
  if (!a->is_string() || !k->is_string() || !h->is_array() || !s->is_string()) return std::nullopt;
  if (k->get_ref<const std::string&>().size() > 64 || s->get_ref<const std::string&>().size() > 128)
    return std::nullopt;
  const std::string account = a->get<std::string>();
  if (forId && account != *forId) return std::nullopt;
  const auto key = base::fromBase64(k->get<std::string>());
  const auto signature = base::fromBase64(s->get<std::string>());
  if (!key || !signature || !hex32(account) || key->size() != 33 || signature->size() != 64)
    return std::nullopt;
  if (NetCrypto::idOf(*key) != account) return std::nullopt;
  if (forKey && base::toBase64(*key) != *forKey) return std::nullopt;
  std::vector<std::string> addresses;
  for (const auto& item : *h) {
    if (!item.is_string()) return std::nullopt;
    addresses.push_back(item.get<std::string>());
  }
  if (!goodAddresses(addresses)) return std::nullopt;
  const auto n = value.find("n");
  const auto t = value.find("t");
  if (n == value.end() || !n->is_number_integer() || t == value.end() || !t->is_number_integer())
    return std::nullopt;
  if (n->is_number_unsigned() ? n->get<std::uint64_t>() > 0xFFFF'FFFFULL : n->get<std::int64_t>() <= 0)
    return std::nullopt;
  if (n->get<std::int64_t>() <= 0) return std::nullopt;
  if (t->is_number_unsigned() ? t->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxTime)
                              : t->get<std::int64_t>() < 0)
    return std::nullopt;
  const auto serial = static_cast<std::uint32_t>(n->get<std::int64_t>());
  const std::int64_t time = t->get<std::int64_t>();
  if (time > nowMs + futureSlackMs || nowMs >= time + goodForMs) return std::nullopt;
  if (!NetCrypto::verify(*key, signedBytes(account, addresses, serial, time), *signature))
    return std::nullopt;
  HomeRecord record;
  record.account_ = account;
  record.key_ = *key;
  record.addresses_ = std::move(addresses);
  record.serial_ = serial;
  record.time_ = time;
  record.signature_ = *signature;
  return record;
}

int HomeRecord::order(const HomeRecord& x, const HomeRecord& y) {
  if (x.serial_ != y.serial_) return x.serial_ < y.serial_ ? -1 : 1;
  if (x.time_ != y.time_) return x.time_ < y.time_ ? -1 : 1;
  const std::size_t shorter = std::min(x.signature_.size(), y.signature_.size());
  for (std::size_t i = 0; i < shorter; ++i)
    if (x.signature_[i] != y.signature_[i]) return x.signature_[i] < y.signature_[i] ? -1 : 1;
  if (x.signature_.size() == y.signature_.size()) return 0;
  return x.signature_.size() < y.signature_.size() ? -1 : 1;
}

base::OrderedJson HomeRecord::toJson() const {
  base::OrderedJson out = base::OrderedJson::object();
  out["v"] = 1;
  out["a"] = account_;
  out["k"] = base::toBase64(key_);
  out["h"] = addresses_;
  out["n"] = serial_;
  out["t"] = time_;
  out["s"] = base::toBase64(signature_);
  return out;
}

std::optional<std::string> canonicalHub(const std::string& address) {
  if (address.size() > 200) return std::nullopt;
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  std::string host = base::asciiLower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  const int port = g_uri_get_port(uri);
  const bool extra = g_uri_get_userinfo(uri) || g_uri_get_query(uri) || g_uri_get_fragment(uri);
  std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
  g_uri_unref(uri);
  if ((scheme != "wss" && scheme != "ws") || host.empty() || extra) return std::nullopt;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  const int defaultPort = scheme == "wss" ? 443 : 80;
  std::string out = scheme + "://" + host;
  if (port != -1 && port != defaultPort) out += ":" + std::to_string(port);
  return out + path;
}

bool goodRelayHost(const std::string& text) {
  if (text.size() > 120) return false;
  std::string_view host = text;
  if (auto colon = host.find(':'); colon != std::string_view::npos) {
    const auto port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    host = host.substr(0, colon);
  }
  int labels = 0;
  std::size_t from = 0;
  while (true) {
    const auto dot = host.find('.', from);
    if (!goodLabel(host.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from)))
      return false;
    ++labels;
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  return labels >= 2;
}

std::optional<std::string> hubOfHost(const std::string& host) {
  if (!goodRelayHost(host)) return std::nullopt;
  return canonicalHub("wss://" + host + "/hub");
}

std::string hostedAddress(const std::string& relayId, const std::string& via) {
  gchar* escaped = g_uri_escape_string(via.c_str(), nullptr, FALSE);
  std::string out = "zelko-relay://" + relayId + "?via=" + escaped;
  g_free(escaped);
  return out;
}

std::string hostOfHome(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  const std::string scheme = base::asciiLower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  if (scheme == "zelko-relay") {
    std::string via;
    if (const char* query = g_uri_get_query(uri)) {
      if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
        if (const auto* v = static_cast<const char*>(g_hash_table_lookup(params, "via"))) via = v;
        g_hash_table_unref(params);
      }
    }
    g_uri_unref(uri);
    return via.empty() ? "" : hostOfHome(via);
  }
  std::string host = base::asciiLower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  const int port = g_uri_get_port(uri);
  g_uri_unref(uri);
  if (!canonicalHub(address)) return "";
  const int defaultPort = scheme == "wss" ? 443 : 80;
  if (port != -1 && port != defaultPort) host += ":" + std::to_string(port);
  return host;
}

std::pair<std::string, std::optional<std::string>> splitUsername(const std::string& text) {
  std::string t = base::asciiLower(base::trimmed(text));
  t.erase(0, t.find_first_not_of('@') == std::string::npos ? t.size() : t.find_first_not_of('@'));
  const auto at = t.find('@');
  if (at == std::string::npos) return {t, std::nullopt};
  return {t.substr(0, at), t.substr(at + 1)};
}

bool publicIPv4(base::ByteView b) {
  if (b.size() != 4) return false;
  const unsigned a0 = b[0], a1 = b[1], a2 = b[2];
  if (a0 == 0 || a0 == 10 || a0 == 127 || a0 >= 224) return false;
  if (a0 == 100 && (a1 & 0xC0) == 64) return false;
  if (a0 == 169 && a1 == 254) return false;
  if (a0 == 172 && (a1 & 0xF0) == 16) return false;
  if (a0 == 192 && a1 == 0 && (a2 == 0 || a2 == 2)) return false;
  if (a0 == 192 && a1 == 88 && a2 == 99) return false;
  if (a0 == 192 && a1 == 168) return false;
  if (a0 == 198 && (a1 == 18 || a1 == 19)) return false;
  if (a0 == 198 && a1 == 51 && a2 == 100) return false;
  if (a0 == 203 && a1 == 0 && a2 == 113) return false;
  return true;
}

bool dialableRelayHost(const std::string& text) {
  if (!goodRelayHost(text)) return false;
  std::string host = text;
  if (auto colon = text.rfind(':'); colon != std::string::npos) {
    if (text.substr(colon + 1) != "443") return false;
    host = text.substr(0, colon);
  }
  const std::string last = host.substr(host.rfind('.') + 1);
  for (const char* inner : {"localhost", "local", "internal", "intranet", "lan", "home", "corp",
                            "localdomain", "arpa", "private"})
    if (last == inner) return false;
  return host != "localhost";
}

}  // namespace net
