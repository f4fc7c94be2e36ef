// The sealed copies the relay keeps for the account (its kept data and its kept lists), and the keys
// derived from the recovery words.

#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"
#include "app/people/me/me.h"

namespace me {
namespace {

constexpr std::string_view kMineLabel = "zelko mine v1";
constexpr std::string_view kCurlLabel = "zelko kept v1";
constexpr std::string_view kKeptListsPurpose = "kept lists";

std::optional<base::Json> openSealed(const base::Bytes& key, const std::string& blob) {
  const auto sealed = base::fromBase64(blob);
  if (!sealed) return std::nullopt;
  const auto plain = net::NetCrypto::open(key, *sealed);
  if (!plain) return std::nullopt;
  return base::parseJson(base::textOf(*plain));
}

}  // namespace

base::Bytes Me::mineKeyOf(const std::vector<std::string>& words) {
  base::Bytes seed = net::AccountCrypto::seedOf(words);
  base::Bytes key = net::AccountCrypto::hkdf(seed, kMineLabel);
  base::wipe(seed);
  return key;
}

base::Bytes Me::curlKeyOf(const std::vector<std::string>& words) {
  base::Bytes seed = net::AccountCrypto::seedOf(words);
  base::Bytes key = net::AccountCrypto::hkdf(seed, kCurlLabel);
  base::wipe(seed);
  return key;
}

// The stored recovery words, tidied: none when there are none; empty when they are not valid.
base::Task<std::optional<std::vector<std::string>>> Me::keptWords() {
  co_await base::boundTo(*lifetime_);
  if (!secretRead) co_return std::nullopt;
  base::Task<std::optional<std::string>> reading = secretRead("account_words");
  const std::optional<std::string> text = co_await reading;
  if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos) co_return std::nullopt;
  auto words = net::AccountCrypto::tidyWords(*text);
  if (!net::AccountCrypto::validWords(words)) co_return std::vector<std::string>{};
  co_return words;
}

base::Task<std::optional<base::Bytes>> Me::curlKey() {
  co_await base::boundTo(*lifetime_);
  if (!carrier_) co_return std::nullopt;
  if (curlKey_) co_return curlKey_;
  base::Task<std::optional<std::vector<std::string>>> reading = keptWords();
  const auto words = co_await reading;
  if (!words || words->empty()) co_return std::nullopt;
  curlKey_ = curlKeyOf(*words);
  co_return curlKey_;
}

base::Task<bool> Me::curlReady() {
  co_await base::boundTo(*lifetime_);
  base::Task<std::optional<base::Bytes>> keying = curlKey();
  const auto key = co_await keying;
  co_return key.has_value();
}

base::Task<void> Me::curlKeep(base::Json map) {
  co_await base::boundTo(*lifetime_);
  base::Task<std::optional<base::Bytes>> keying = curlKey();
  const auto key = co_await keying;
  if (!key) throw MeError(kUnreachable);
  const std::string blob = base::toBase64(net::NetCrypto::seal(*key, base::bytesOf(map.dump())));
  base::Json request{{"dir", "curl-keep"}, {"blob", blob}};
  base::Task<base::Json> asking = _ask(request, "curl-keep");
  co_await asking;
}

base::Task<base::Json> Me::readCurl() {
  if (!curlRead_ || curlRead_->isDone()) {
    curlRead_ = _ask(base::Json{{"dir", "curl-kept"}}, "curl-kept");
  }
  const base::Task<base::Json> pending = *curlRead_;
  return pending;
}

base::Task<std::optional<base::Json>> Me::curlKept(bool strict) {
  co_await base::boundTo(*lifetime_);
  base::Task<std::optional<base::Bytes>> keying = curlKey();
  const auto key = co_await keying;
  if (!key) {
    if (strict) throw MeError("No Corvel account on this device.");
    co_return std::nullopt;
  }
  base::Task<base::Json> reading = readCurl();
  const base::Json reply = co_await reading;
  const std::string blob = base::readString(reply, "blob");
  if (blob.empty()) co_return std::nullopt;
  const auto opened = openSealed(*key, blob);
  if (!opened || !opened->is_object()) {
    if (strict) throw MeError("What the account keeps couldn't be opened.");
    co_return std::nullopt;
  }
  co_return opened;
}

std::optional<base::Bytes> Me::keptKey() {
  if (!store_) return std::nullopt;
  std::string hex = choice("kept_key");
  std::optional<base::Bytes> material = hex.size() == 64 ? base::fromHex(hex) : std::nullopt;
  if (!material) {
    material = net::NetCrypto::randomBytes(32);
    set("kept_key", base::toHex(*material));
  }
  base::Bytes key = net::NetCrypto::derive(*material, kKeptListsPurpose);
  base::wipe(*material);
  return key;
}

base::Task<std::optional<base::Json>> Me::kept() {
  co_await base::boundTo(*lifetime_);
  if (!store_ || !carrier_) co_return std::nullopt;
  const auto key = keptKey();
  base::Json request{{"dir", "kept"}};
  base::Task<base::Json> asking = _ask(request, "kept");
  const base::Json reply = co_await asking;
  const std::string blob = base::readString(reply, "blob");
  if (blob.empty() || !key) co_return std::nullopt;
  const auto opened = openSealed(*key, blob);
  if (!opened) co_return std::nullopt;
  if (!opened->is_object()) throw MeError("What the account keeps couldn't be opened.");
  co_return opened;
}

base::Task<std::optional<base::Bytes>> Me::mineKey() {
  co_await base::boundTo(*lifetime_);
  try {
    base::Task<std::optional<std::vector<std::string>>> reading = keptWords();
    const auto words = co_await reading;
    if (words) {
      if (words->empty()) co_return std::nullopt;
      co_return mineKeyOf(*words);
    }
    if (!secretRead) co_return std::nullopt;
    base::Task<std::optional<std::string>> mine = secretRead("account_mine");
    const auto hex = co_await mine;
    if (!hex || hex->size() != 64) co_return std::nullopt;
    co_return base::fromHex(*hex);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

}  // namespace me
