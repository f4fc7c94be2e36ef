#include "relay/home_record/relay_home_record.h"

#include <algorithm>

#include "relay/hub/hub_crypto.h"
#include "relay/wire/hub_wire.h"
#include "base/text.h"

namespace relay {

namespace {

constexpr std::int64_t kMaxTime = (std::int64_t{1} << 53) - 1;


bool isHex32(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

struct Uri {
  std::string scheme, userInfo, host, path, query, fragment;
  std::optional<int> port;
  bool hasUserInfo = false, hasQuery = false, hasFragment = false;
};

// Just enough of RFC 3986 for relay addresses: scheme "://" authority, then path, query and fragment.
std::optional<Uri> parseUri(const std::string& text) {
  Uri uri;
  const auto colon = text.find("://");
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  uri.scheme = base::asciiLower(text.substr(0, colon));
  if (!std::isalpha(static_cast<unsigned char>(uri.scheme[0]))) return std::nullopt;
  for (char c : uri.scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  std::string rest = text.substr(colon + 3);
  if (const auto hash = rest.find('#'); hash != std::string::npos) {
    uri.hasFragment = true;
    uri.fragment = rest.substr(hash + 1);
    rest.resize(hash);
  }
  if (const auto question = rest.find('?'); question != std::string::npos) {
    uri.hasQuery = true;
    uri.query = rest.substr(question + 1);
    rest.resize(question);
  }
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  uri.path = slash == std::string::npos ? "" : rest.substr(slash);
  if (const auto at = authority.rfind('@'); at != std::string::npos) {
    uri.hasUserInfo = true;
    uri.userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
  }
  std::string portText;
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    uri.host = authority.substr(1, close - 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      portText = after.substr(1);
    }
  } else {
    const auto portColon = authority.rfind(':');
    uri.host = authority.substr(0, portColon);
    if (portColon != std::string::npos) portText = authority.substr(portColon + 1);
  }
  for (char c : uri.host)
    if (c == ' ' || c == '[' || c == ']' || c == '@' || static_cast<unsigned char>(c) < 33)
      return std::nullopt;
  if (!portText.empty()) {
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), ::isdigit)) return std::nullopt;
    const int port = std::stoi(portText);
    if (port > 65535) return std::nullopt;
    uri.port = port;
  }
  uri.host = base::asciiLower(uri.host);
  return uri;
}

std::optional<std::string> queryParameter(const std::string& query, const std::string& name) {
  std::size_t start = 0;
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const auto equals = pair.find('=');
    if (pair.substr(0, equals) == name) return equals == std::string::npos ? "" : pair.substr(equals + 1);
    start = end + 1;
  }
  return std::nullopt;
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto byte = base::fromHex(text.substr(i + 1, 2));
      if (byte) {
        out += static_cast<char>((*byte)[0]);
        i += 2;
        continue;
      }
    }
    out += text[i] == '+' ? ' ' : text[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> canonicalHub(const std::string& text) {
  if (text.size() > 200) return std::nullopt;
  const auto uri = parseUri(text);
  if (!uri || (uri->scheme != "wss" && uri->scheme != "ws") || uri->host.empty() || uri->hasUserInfo ||
      uri->hasQuery || uri->hasFragment)
    return std::nullopt;
  std::string out = uri->scheme + "://";
  out += uri->host.find(':') != std::string::npos ? "[" + uri->host + "]" : uri->host;
  const int defaultPort = uri->scheme == "wss" ? 443 : 80;
  if (uri->port && *uri->port != defaultPort) out += ":" + std::to_string(*uri->port);
  std::string path = uri->path;
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  return out + path;
}

std::optional<HomeAddress> HomeAddress::parse(const std::string& text) {
  const auto uri = parseUri(text);
  if (!uri) return std::nullopt;
  if (uri->scheme != "zelko-relay") {
    auto url = canonicalHub(text);
    if (!url) return std::nullopt;
    return HomeAddress{std::move(url), std::nullopt, std::nullopt};
  }
  if (!isHex32(uri->host) || uri->port || uri->hasUserInfo) return std::nullopt;
  HomeAddress address{std::nullopt, uri->host, std::nullopt};
  if (uri->hasQuery)
    if (const auto via = queryParameter(uri->query, "via")) address.via = canonicalHub(percentDecoded(*via));
  return address;
}

base::Bytes RelayHomeRecord::signedBytes(const std::string& account,
                                         const std::vector<std::string>& addresses, std::uint32_t serial,
                                         std::int64_t time) {
  return wire::homeRecordSignedBytes(account, addresses, serial, time);
}

HomeRecordRead RelayHomeRecord::read(const base::Json& map, std::int64_t now, bool verify) {
  auto fail = [](const char* error) { return HomeRecordRead{error, std::nullopt}; };
  if (!map.is_object()) return fail("shape");
  const auto v = map.find("v");
  if (v == map.end() || !v->is_number() || *v != 1) return fail("shape");
  for (const char* key : {"a", "k", "s"})
    if (!map.contains(key) || !map[key].is_string()) return fail("shape");
  if (!map.contains("h") || !map["h"].is_array()) return fail("shape");
  const auto& k = map["k"].get_ref<const std::string&>();
  const auto& s = map["s"].get_ref<const std::string&>();
  if (k.size() > 64 || s.size() > 128) return fail("shape");
  const auto key = base::fromBase64(k), signature = base::fromBase64(s);
  if (!key || !signature) return fail("shape");
  const auto& a = map["a"].get_ref<const std::string&>();
  if (!isHex32(a) || key->size() != 33 || signature->size() != 64) return fail("shape");
  if (crypto::nameOf(*key) != a) return fail("name");
  const auto& h = map["h"];
  if (h.empty() || h.size() > 3) return fail("addresses");
  std::vector<std::string> texts;
  for (const auto& item : h) {
    if (!item.is_string()) return fail("addresses");
    const auto& text = item.get_ref<const std::string&>();
    if (text.empty() || text.size() > 200) return fail("addresses");
    for (unsigned char c : text)
      if (c < 33 || c > 126) return fail("addresses");
    texts.push_back(text);
  }
  const auto n = map.find("n");
  if (n == map.end() || !n->is_number_integer() || n->get<std::int64_t>() < 1 ||
      n->get<std::int64_t>() > 4'294'967'295LL)
    return fail("count");
  const auto t = map.find("t");
  if (t == map.end() || !t->is_number_integer() || t->get<std::int64_t>() < 0 ||
      t->get<std::int64_t>() > kMaxTime)
    return fail("time");
  const std::int64_t time = t->get<std::int64_t>();
  if (verify && time > now + kFutureSlackMs) return fail("future");
  if (now >= time + kGoodForMs) return fail("old");
  const auto serial = static_cast<std::uint32_t>(n->get<std::int64_t>());
  if (verify && !crypto::verify(*key, signedBytes(a, texts, serial, time), *signature))
    return fail("signature");
  RelayHomeRecord record;
  record.account_ = a;
  record.key_ = *key;
  record.addressTexts_ = std::move(texts);
  record.serial_ = serial;
  record.time_ = time;
  record.signature_ = *signature;
  return HomeRecordRead{"", std::move(record)};
}

int RelayHomeRecord::order(const RelayHomeRecord& a, const RelayHomeRecord& b) {
  if (a.serial_ != b.serial_) return a.serial_ < b.serial_ ? -1 : 1;
  if (a.time_ != b.time_) return a.time_ < b.time_ ? -1 : 1;
  const auto& x = a.signature_;
  const auto& y = b.signature_;
  for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return 0;
}

const std::vector<HomeAddress>& RelayHomeRecord::addresses() const {
  if (!addresses_) {
    addresses_.emplace();
    for (const auto& text : addressTexts_)
      if (auto address = HomeAddress::parse(text)) addresses_->push_back(std::move(*address));
  }
  return *addresses_;
}

base::OrderedJson RelayHomeRecord::toJson() const {
  return wire::homeRecordJson({account_, key_, addressTexts_, serial_, time_, signature_});
}

}  // namespace relay
