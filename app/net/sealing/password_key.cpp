#include "app/net/sealing/password_key.h"

#include <cmath>

#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/seal_labels.h"

namespace net {
namespace {

// A JSON number cut to an integer; nullopt for anything else.
std::optional<std::int64_t> number(const base::Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  if (!std::isfinite(value) || std::fabs(value) > 1e15) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(value));
}

std::optional<base::Bytes> base64Field(const base::Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return base::fromBase64(it->get<std::string>());
}

}  // namespace

PasswordKey::PasswordKey(base::Bytes key, base::Bytes salt, std::int64_t memory, std::int64_t passes,
                         std::int64_t lanes)
    : key_(std::move(key)), salt_(std::move(salt)), memory_(memory), passes_(passes), lanes_(lanes) {}

PasswordKey::~PasswordKey() {
  base::wipe(key_);
}

PasswordKey& PasswordKey::operator=(const PasswordKey& other) {
  if (this != &other) {
    base::wipe(key_);
    key_ = other.key_;
    salt_ = other.salt_;
    memory_ = other.memory_;
    passes_ = other.passes_;
    lanes_ = other.lanes_;
  }
  return *this;
}

PasswordKey& PasswordKey::operator=(PasswordKey&& other) noexcept {
  if (this != &other) {
    base::wipe(key_);
    key_ = std::move(other.key_);
    salt_ = std::move(other.salt_);
    memory_ = other.memory_;
    passes_ = other.passes_;
    lanes_ = other.lanes_;
  }
  return *this;
}

base::Task<PasswordKey> PasswordKey::make(std::string password) {
  base::Bytes salt = NetCrypto::randomBytes(16);
  base::Bytes key =
      co_await AccountCrypto::passwordKeyAway(std::move(password), salt, newMemory, newPasses, newLanes);
  co_return PasswordKey(std::move(key), std::move(salt), newMemory, newPasses, newLanes);
}

base::Task<std::optional<PasswordKey>> PasswordKey::forKdf(base::Json parameters, std::string password) {
  if (!parameters.is_object()) co_return std::nullopt;
  const std::optional<std::int64_t> version = number(parameters, "v");
  auto kind = parameters.find("k");
  if (version != 1 || kind == parameters.end() || *kind != "argon2id") co_return std::nullopt;
  const std::optional<std::int64_t> m = number(parameters, "m"), t = number(parameters, "t"),
                                    p = number(parameters, "p");
  std::optional<base::Bytes> salt = base64Field(parameters, "s");
  // The bounds cap the work a stored or received backup can demand.
  if (!m || !t || !p || !salt || *m < 8192 || *m > 262144 || *t < 1 || *t > 10 || *p < 1 || *p > 4 ||
      salt->size() < 16)
    co_return std::nullopt;
  try {
    base::Bytes key = co_await AccountCrypto::passwordKeyAway(
        std::move(password), *salt, static_cast<std::uint32_t>(*m), static_cast<std::uint32_t>(*t),
        static_cast<std::uint32_t>(*p));
    co_return PasswordKey(std::move(key), std::move(*salt), *m, *t, *p);
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Task<std::optional<PasswordKey>> PasswordKey::forBlob(std::string text, std::string password) {
  std::optional<base::Json> parameters = base::parseJson(text);
  co_return co_await forKdf(parameters.value_or(base::Json()), std::move(password));
}

std::string PasswordKey::toJson() const {
  base::OrderedJson json;
  json["k"] = base::toBase64(key_);
  json["s"] = base::toBase64(salt_);
  json["m"] = memory_;
  json["t"] = passes_;
  json["p"] = lanes_;
  return base::compact(json);
}

std::optional<PasswordKey> PasswordKey::fromJson(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::optional<base::Json> json = base::parseJson(text);
  if (!json || !json->is_object()) return std::nullopt;
  std::optional<base::Bytes> key = base64Field(*json, "k"), salt = base64Field(*json, "s");
  const std::optional<std::int64_t> m = number(*json, "m"), t = number(*json, "t"), p = number(*json, "p");
  if (!key || !salt || !m || !t || !p) return std::nullopt;
  return PasswordKey(std::move(*key), std::move(*salt), *m, *t, *p);
}

base::Bytes PasswordKey::auth() const {
  return AccountCrypto::hkdf(key_, labels::passwordAuth);
}

std::string PasswordKey::verifier() const {
  base::Bytes authenticator = auth();
  std::string out = NetCrypto::hex(NetCrypto::sha256(authenticator));
  base::wipe(authenticator);
  return out;
}

}  // namespace net
