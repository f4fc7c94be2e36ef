// AccountCrypto's sealed account backups and Argon2id password keys.
#include <argon2.h>
#include <openssl/crypto.h>

#include <memory>
#include <stdexcept>

#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/password_key.h"
#include "app/net/sealing/seal_labels.h"
#include "base/json.h"
#include "base/run_aside.h"
#include "crypto/fast_gcm.h"

namespace net {
namespace {

constexpr const char* kSeedForm = "seed";
constexpr const char* kPasswordForm = "argon2id";

base::Bytes associatedData(std::string_view address, std::string_view form) {
  std::string lower(address);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return base::bytesOf(std::string(labels::backup) + lower + "|" + std::string(form));
}

// 12-byte nonce, then ciphertext and tag.
base::Bytes sealed(base::ByteView key, base::ByteView packed, std::string_view address,
                   std::string_view form) {
  crypto::FastGcm gcm(key);
  base::Bytes nonce = NetCrypto::randomBytes(crypto::FastGcm::nonceSize);
  base::Bytes body = gcm.seal(nonce, associatedData(address, form), packed);
  nonce.insert(nonce.end(), body.begin(), body.end());
  return nonce;
}

std::optional<base::Bytes> opened(std::string_view text, std::string_view kind, base::ByteView key,
                                  std::string_view address, std::string_view form) {
  try {
    std::optional<base::Json> json = base::parseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    auto v = json->find("v");
    auto k = json->find("k");
    auto c = json->find("c");
    if (v == json->end() || !v->is_number() || *v != 1 || k == json->end() || *k != kind ||
        c == json->end() || !c->is_string())
      return std::nullopt;
    std::optional<base::Bytes> bytes = base::fromBase64(c->get<std::string>());
    if (!bytes || bytes->size() <= 27) return std::nullopt;
    crypto::FastGcm gcm(key);
    return gcm.open(base::ByteView(*bytes).first(crypto::FastGcm::nonceSize), associatedData(address, form),
                    base::ByteView(*bytes).subspan(crypto::FastGcm::nonceSize));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

base::Bytes seedKey(base::ByteView seed) {
  return AccountCrypto::hkdf(seed, labels::backupSeal);
}

}  // namespace

std::string AccountCrypto::sealWithSeed(base::ByteView packedBackup, base::ByteView seed,
                                        std::string_view address) {
  base::Bytes key = seedKey(seed);
  base::Bytes bytes = sealed(key, packedBackup, address, "seed");
  base::wipe(key);
  base::OrderedJson json;
  json["v"] = 1;
  json["k"] = kSeedForm;
  json["c"] = base::toBase64(bytes);
  return base::compact(json);
}

std::string AccountCrypto::sealWithPasswordKey(base::ByteView packedBackup, const PasswordKey& key,
                                               std::string_view address) {
  base::Bytes bytes = sealed(key.key(), packedBackup, address, "password");
  base::OrderedJson json;
  json["v"] = 1;
  json["k"] = kPasswordForm;
  json["m"] = key.memory();
  json["t"] = key.passes();
  json["p"] = key.lanes();
  json["s"] = base::toBase64(key.salt());
  json["c"] = base::toBase64(bytes);
  return base::compact(json);
}

std::optional<base::Bytes> AccountCrypto::openWithSeed(std::string_view text, base::ByteView seed,
                                                       std::string_view address) {
  base::Bytes key = seedKey(seed);
  std::optional<base::Bytes> out = opened(text, kSeedForm, key, address, "seed");
  base::wipe(key);
  return out;
}

std::optional<base::Bytes> AccountCrypto::openWithPasswordKey(std::string_view text, const PasswordKey& key,
                                                              std::string_view address) {
  return opened(text, kPasswordForm, key.key(), address, "password");
}

base::Task<std::optional<base::Bytes>> AccountCrypto::openWithPassword(std::string text, std::string password,
                                                                       std::string address) {
  std::optional<PasswordKey> key = co_await PasswordKey::forBlob(text, std::move(password));
  if (!key) co_return std::nullopt;
  co_return openWithPasswordKey(text, *key, address);
}

base::Bytes AccountCrypto::passwordKey(std::string_view password, base::ByteView salt, std::uint32_t lanes,
                                       std::uint32_t memory, std::uint32_t passes) {
  base::Bytes out(32);
  std::string pwd(password);
  base::Bytes saltCopy(salt.begin(), salt.end());
  argon2_context context{};
  context.out = out.data();
  context.outlen = static_cast<std::uint32_t>(out.size());
  context.pwd = reinterpret_cast<std::uint8_t*>(pwd.data());
  context.pwdlen = static_cast<std::uint32_t>(pwd.size());
  context.salt = saltCopy.data();
  context.saltlen = static_cast<std::uint32_t>(saltCopy.size());
  context.t_cost = passes;
  context.m_cost = memory;
  context.lanes = lanes;
  context.threads = lanes;
  context.version = ARGON2_VERSION_13;
  context.flags = ARGON2_DEFAULT_FLAGS;
  const int result = argon2id_ctx(&context);
  OPENSSL_cleanse(pwd.data(), pwd.size());
  if (result != ARGON2_OK) {
    base::wipe(out);
    throw std::invalid_argument(std::string("Argon2id refused its parameters: ") +
                                argon2_error_message(result));
  }
  return out;
}

base::Task<base::Bytes> AccountCrypto::passwordKeyAway(std::string password, base::Bytes salt,
                                                       std::uint32_t memory, std::uint32_t passes,
                                                       std::uint32_t lanes) {
  // Argon2id with 64 MiB and several passes takes long: it runs on a worker thread, never on the main loop.
  auto secret = std::shared_ptr<std::string>(new std::string(std::move(password)), [](std::string* text) {
    OPENSSL_cleanse(text->data(), text->size());
    delete text;
  });
  return base::runAside([secret, salt = std::move(salt), memory, passes, lanes] {
    return passwordKey(*secret, salt, lanes, memory, passes);
  });
}

}  // namespace net
