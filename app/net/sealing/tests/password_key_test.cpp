#include "app/net/sealing/password_key.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/net_crypto.h"
#include "base/task.h"

namespace net {
namespace {

const std::string kAddress = "0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed";

// A quick key for the sealing tests; the parameters are the smallest a backup may carry.
PasswordKey quickKey(const std::string& password) {
  base::Json parameters = {{"v", 1}, {"k", "argon2id"}, {"m", 8192},
                           {"t", 1}, {"p", 1},          {"s", base::toBase64(base::Bytes(16, 0x33))}};
  std::optional<PasswordKey> key = base::runUntilDone(PasswordKey::forKdf(parameters, password));
  if (!key) throw std::runtime_error("no key");
  return *key;
}

// The reference implementation's Argon2id example (version 0x13, no secret, no associated data).
TEST(PasswordKey, Argon2idMatchesTheReference) {
  base::Bytes key = AccountCrypto::passwordKey("password", base::bytesOf("somesalt"), 1, 65536, 2);
  EXPECT_EQ(NetCrypto::hex(key), "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
  EXPECT_EQ(
      base::runUntilDone(AccountCrypto::passwordKeyAway("password", base::bytesOf("somesalt"), 65536, 2)),
      key);
  EXPECT_THROW(AccountCrypto::passwordKey("password", base::bytesOf("short"), 1, 65536, 2),
               std::invalid_argument);
}

TEST(PasswordKey, MadeKeysAndTheirKeptForm) {
  PasswordKey key = base::runUntilDone(PasswordKey::make("correct horse"));
  EXPECT_EQ(key.key().size(), 32u);
  EXPECT_EQ(key.salt().size(), 16u);
  EXPECT_EQ(key.memory(), 65536);
  EXPECT_EQ(key.passes(), 3);
  EXPECT_EQ(key.lanes(), 1);
  EXPECT_EQ(AccountCrypto::passwordKey("correct horse", key.salt(), 1, 65536, 3), key.key());

  const std::string json = key.toJson();
  EXPECT_EQ(json.rfind("{\"k\":\"", 0), 0u) << json;
  std::optional<PasswordKey> back = PasswordKey::fromJson(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key(), key.key());
  EXPECT_EQ(back->salt(), key.salt());
  EXPECT_EQ(back->toJson(), json);

  EXPECT_EQ(key.auth(), AccountCrypto::hkdf(key.key(), "password auth v1"));
  EXPECT_EQ(key.verifier(), NetCrypto::hex(NetCrypto::sha256(key.auth())));

  for (std::string bad : {"", "[]", "{\"k\":\"AAAA\",\"s\":\"AAAA\",\"m\":1,\"t\":1}",
                          "{\"k\":\"@@\",\"s\":\"AAAA\",\"m\":1,\"t\":1,\"p\":1}",
                          "{\"k\":\"AAAA\",\"s\":\"AAAA\",\"m\":\"1\",\"t\":1,\"p\":1}", "not json"})
    EXPECT_FALSE(PasswordKey::fromJson(bad)) << bad;
}

TEST(PasswordKey, StoredParametersOutOfBoundsAreNotEvenDerived) {
  const base::Json good = {{"v", 1}, {"k", "argon2id"}, {"m", 8192},
                           {"t", 1}, {"p", 1},          {"s", base::toBase64(base::Bytes(16, 1))}};
  EXPECT_TRUE(base::runUntilDone(PasswordKey::forKdf(good, "pw")));
  struct Case {
    const char* field;
    base::Json value;
  };
  for (const Case& c : {Case{"m", 8191}, Case{"m", 262145}, Case{"t", 0}, Case{"t", 11}, Case{"p", 0},
                        Case{"p", 5}, Case{"s", base::toBase64(base::Bytes(15, 1))}, Case{"s", "not base64!"},
                        Case{"v", 2}, Case{"k", "scrypt"}, Case{"m", "8192"}}) {
    base::Json parameters = good;
    parameters[c.field] = c.value;
    // Refused before any derivation: the answer is there without running the loop.
    base::Task<std::optional<PasswordKey>> key = PasswordKey::forKdf(parameters, "pw");
    ASSERT_TRUE(key.isDone()) << c.field << "=" << c.value;
    EXPECT_FALSE(key.result()) << c.field << "=" << c.value;
  }
  EXPECT_FALSE(base::runUntilDone(PasswordKey::forBlob("not json", "pw")));
}

TEST(PasswordKey, SeedSealedBackups) {
  const base::Bytes packed = base::bytesOf("packed backup bytes");
  const base::Bytes seed = AccountCrypto::seedOf(AccountCrypto::newWords());
  const std::string text = AccountCrypto::sealWithSeed(packed, seed, kAddress);
  EXPECT_EQ(text.rfind("{\"v\":1,\"k\":\"seed\",\"c\":\"", 0), 0u) << text;
  EXPECT_EQ(AccountCrypto::openWithSeed(text, seed, kAddress), packed);
  std::string lower = kAddress;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(AccountCrypto::openWithSeed(text, seed, lower), packed) << "the address is bound in lower case";

  EXPECT_FALSE(AccountCrypto::openWithSeed(text, seed, "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359"));
  EXPECT_FALSE(AccountCrypto::openWithSeed(text, AccountCrypto::seedOf(AccountCrypto::newWords()), kAddress));
  base::Json json = *base::parseJson(text);
  for (auto change : std::initializer_list<std::pair<const char*, base::Json>>{
           {"v", 2}, {"k", "argon2id"}, {"c", base::toBase64(base::Bytes(27, 0))}, {"c", "%%"}}) {
    base::Json bent = json;
    bent[change.first] = change.second;
    EXPECT_FALSE(AccountCrypto::openWithSeed(base::compact(bent), seed, kAddress)) << change.first;
  }
  EXPECT_FALSE(AccountCrypto::openWithSeed("{", seed, kAddress));
}

TEST(PasswordKey, PasswordSealedBackups) {
  const base::Bytes packed = base::bytesOf("packed backup bytes");
  const PasswordKey key = quickKey("hunter2");
  const std::string text = AccountCrypto::sealWithPasswordKey(packed, key, kAddress);
  EXPECT_EQ(text.rfind("{\"v\":1,\"k\":\"argon2id\",\"m\":8192,\"t\":1,\"p\":1,\"s\":\"", 0), 0u) << text;
  EXPECT_EQ(AccountCrypto::openWithPasswordKey(text, key, kAddress), packed);
  EXPECT_EQ(base::runUntilDone(AccountCrypto::openWithPassword(text, "hunter2", kAddress)), packed);
  EXPECT_FALSE(base::runUntilDone(AccountCrypto::openWithPassword(text, "hunter3", kAddress)));
  EXPECT_FALSE(AccountCrypto::openWithPasswordKey(text, key, "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359"));
  // A seed-sealed text is not a password-sealed one, even under the same key bytes.
  EXPECT_FALSE(AccountCrypto::openWithSeed(text, key.key(), kAddress));

  base::Json json = *base::parseJson(text);
  json["m"] = 262145;
  EXPECT_FALSE(base::runUntilDone(AccountCrypto::openWithPassword(base::compact(json), "hunter2", kAddress)));
}

}  // namespace
}  // namespace net
