#include "app/net/account/handover_code.h"

#include <algorithm>
#include <cstdio>

#include "app/net/sealing/net_crypto.h"

namespace net {
namespace {

constexpr const char* kPrefix = "ZELKOSIGNIN1:";

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string HandoverCode::text() const {
  std::string payload = base::toBase64Url(base::concat({key, secret}));
  std::erase(payload, '=');
  return kPrefix + payload + ":" + relay;
}

bool HandoverCode::isOne(const std::string& text) {
  return trim(text).rfind(kPrefix, 0) == 0;
}

bool HandoverCode::sameRelay(const std::string& a, const std::string& b) {
  auto tidy = [](std::string s) {
    s = trim(s);
    for (char& c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!s.empty() && s.back() == '/')
      s.pop_back();
    return s;
  };
  return tidy(a) == tidy(b);
}

std::optional<HandoverCode> HandoverCode::parse(const std::string& input) {
  const std::string text = trim(input);
  if (text.rfind(kPrefix, 0) != 0) return std::nullopt;
  const std::string rest = text.substr(13);
  const auto colon = rest.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string relay = trim(rest.substr(colon + 1));
  if (relay.empty() || relay.size() > 200) return std::nullopt;
  std::string payload = rest.substr(0, colon);
  while (payload.size() % 4)
    payload += '=';
  const auto bytes = base::fromBase64Url(payload);
  if (!bytes || bytes->size() != 65) return std::nullopt;
  HandoverCode code{base::Bytes(bytes->begin(), bytes->begin() + 33),
                    base::Bytes(bytes->begin() + 33, bytes->end()), relay};
  if (!NetCrypto::agree(NetKeys::generate(), code.key)) return std::nullopt;
  return code;
}

std::string HandoverCode::room() const {
  const base::Bytes d = NetCrypto::derive(secret, "signin room");
  return base::toHex(base::ByteView(d).first(16));
}

std::string HandoverCode::token() const {
  return base::toHex(NetCrypto::derive(secret, "signin token"));
}

base::Bytes HandoverCode::roomKey() const {
  return NetCrypto::derive(secret, "signin room key");
}

std::optional<HandoverKeys> HandoverKeys::make(const NetKeys& own, base::ByteView first,
                                               base::ByteView second, base::ByteView secret,
                                               base::ByteView peer) {
  const auto shared = NetCrypto::agree(own, peer);
  if (!shared) return std::nullopt;
  const base::Bytes info = base::concat({base::bytesOf("zelko signin v1"), first, second});
  return HandoverKeys(NetCrypto::hkdf(*shared, info, secret));
}

base::Bytes HandoverKeys::proof(const std::string& word) const {
  return NetCrypto::hmac(NetCrypto::derive(key_, "signin proof"), base::bytesOf(word));
}

std::string HandoverKeys::digits() const {
  const base::Bytes d = NetCrypto::derive(key_, "signin digits");
  const std::uint32_t n =
      (std::uint32_t(d[0]) << 24) | (std::uint32_t(d[1]) << 16) | (std::uint32_t(d[2]) << 8) | d[3];
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06u", n % 1'000'000u);
  return buf;
}

base::Bytes HandoverKeys::wordsKey() const {
  return NetCrypto::derive(key_, "signin words");
}

void HandoverKeys::forget() {
  std::fill(key_.begin(), key_.end(), 0);
}

}  // namespace net
