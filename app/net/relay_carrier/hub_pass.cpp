#include "app/net/relay_carrier/hub_pass.h"

#include <algorithm>
#include <list>
#include <utility>

#include "app/net/sealing/net_crypto.h"
#include "base/run_aside.h"
#include "crypto/pbkdf2.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

// Oldest first; each entry is the cache key and the computation, finished or running.
std::list<std::pair<std::string, base::Task<base::Bytes>>>& keys() {
  static auto* cache = new std::list<std::pair<std::string, base::Task<base::Bytes>>>;
  return *cache;
}

}  // namespace

bool HubPass::saltOk(const base::Json& value) {
  if (!value.is_string()) return false;
  const std::string& salt = value.get_ref<const std::string&>();
  return !salt.empty() && salt.size() <= 64 && std::all_of(salt.begin(), salt.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
  });
}

base::Bytes HubPass::keyNow(std::string_view phrase, std::string_view salt) {
  const base::Bytes saltBytes =
      base::concat({base::bytesOf(relay::wire::kPassLabel), base::bytesOf(" "), base::bytesOf(salt)});
  return crypto::pbkdf2(crypto::Pbkdf2Digest::sha256, base::bytesOf(phrase), saltBytes, kIterations, 32);
}

base::Task<base::Bytes> HubPass::keyOf(const std::string& phrase, const std::string& salt) {
  auto& cache = keys();
  const std::string cacheKey = salt + "\n" + phrase;
  auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.first == cacheKey; });
  base::Task<base::Bytes> computation;
  if (it != cache.end()) {
    computation = it->second;
    cache.erase(it);
  } else {
    computation = base::runAside([phrase, salt] { return keyNow(phrase, salt); });
    // A failure must not stay cached, or one bad moment would block this relay until four others came by.
    computation.whenDone([computation, cacheKey] {
      if (!computation.hasError()) return;
      auto& c = keys();
      c.remove_if(
          [&](const auto& e) { return e.first == cacheKey && e.second.state() == computation.state(); });
    });
  }
  cache.emplace_back(cacheKey, computation);
  while (cache.size() > kCacheSize)
    cache.pop_front();
  return computation;
}

std::string HubPass::proof(base::ByteView key, base::ByteView challenge, std::string_view id) {
  const auto idBytes = base::fromHex(id);
  if (!idBytes || idBytes->size() != 16) throw std::invalid_argument("an account id is 32 hex characters");
  const base::Bytes data =
      base::concat({base::bytesOf(relay::wire::kPassLabel), base::bytesOf(" "), challenge, *idBytes});
  return base::toHex(NetCrypto::hmac(key, data));
}

std::size_t HubPass::cached() {
  return keys().size();
}

}  // namespace net
