// The account's records: backups in JSON, packed and sealed, and the relay's device list.

#include <gtest/gtest.h>

#include "app/net/account/account.h"
#include "app/net/account/account_backup.h"
#include "app/net/account/account_device.h"
#include "app/net/sealing/account_crypto.h"
#include "app/net/sealing/password_key.h"

namespace net {
namespace {

const Words kWords = {"abandon", "abandon", "abandon", "abandon", "abandon", "abandon",
                      "abandon", "abandon", "abandon", "abandon", "abandon", "about"};

AccountBackup sample() {
  AccountBackup::Named named;
  named.mode = "bound";
  named.username = "ana";
  named.displayName = "Ana";
  named.bio = "hi";
  named.friends = {base::Json{{"id", "f1"}}};
  named.circles = {base::Json{{"id", "c1"}}};
  named.at = 1234;
  return AccountBackup(kWords, std::string(64, 'a'), named);
}

TEST(AccountBackup, WritesElevenKeysInOrderAndReadsThemBack) {
  const auto json = sample().toJson();
  std::vector<std::string> keys;
  for (const auto& [k, v] : json.items())
    keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "w", "i", "m", "u", "n", "b", "k", "f", "c", "at"}));
  EXPECT_EQ(json["w"],
            "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
  const auto back = AccountBackup::fromJson(base::Json::parse(json.dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->words, kWords);
  EXPECT_EQ(back->mode, "bound");
  EXPECT_EQ(back->friends.size(), 1u);
  EXPECT_EQ(back->at, 1234);
}

TEST(AccountBackup, ReadsOnlyWellFormedRecords) {
  struct Case {
    const char* json;
    bool readable;
  };
  const Case cases[] = {
      {R"({"v":1,"w":"a b","i":"00"})", true},           {R"({"v":2,"w":"a b","i":"00"})", false},
      {R"({"v":1,"w":["a","b"],"i":"00"})", false},      {R"({"v":1,"w":"a b"})", false},
      {R"({"v":1,"w":"a b","i":"00","m":5})", false},    {R"({"v":1,"w":"a b","i":"00","f":{}})", false},
      {R"({"v":1,"w":"a b","i":"00","u":null})", false}, {R"([1])", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AccountBackup::fromJson(base::Json::parse(c.json)).has_value(), c.readable) << c.json;
  const auto plain = AccountBackup::fromJson(base::Json::parse(R"({"v":1,"w":"a b","i":"00","at":1.5e12})"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->mode, "seed");
  EXPECT_EQ(plain->at, 1'500'000'000'000);
}

TEST(AccountBackup, PacksAsGzipAndRefusesOtherBytes) {
  const base::Bytes packed = sample().pack();
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x1f);
  EXPECT_EQ(packed[1], 0x8b);
  const auto back = AccountBackup::unpack(packed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toJson(), sample().toJson());
  EXPECT_FALSE(AccountBackup::unpack(base::bytesOf("not gzip at all, not even close")));
  base::Bytes cut(packed.begin(), packed.end() - 5);
  EXPECT_FALSE(AccountBackup::unpack(cut));
}

TEST(AccountBackup, ASealedBackupOpensOnlyUnderItsOwnAddress) {
  const AccountKeySet keys = Account::keysOf(kWords);
  EXPECT_EQ(keys.address.substr(0, 2), "0x");
  const PasswordKey key(base::Bytes(32, 7), base::Bytes(16, 1), 65536, 3, 1);
  const std::string sealed = AccountCrypto::sealWithPasswordKey(sample().pack(), key, keys.address);
  EXPECT_TRUE(AccountCrypto::openWithPasswordKey(sealed, key, keys.address));
  const std::string other = Account::keysOf(AccountCrypto::newWords()).address;
  EXPECT_FALSE(AccountCrypto::openWithPasswordKey(sealed, key, other));
}

TEST(AccountDevice, ListsMapsOnlyAndMarksThisDevice) {
  const auto list = AccountDevice::list(base::Json::parse(R"([
      {"d":"aa","h":"hub1","n":"Laptop","p":"linux","at":5,"seen":6},
      "junk", 7,
      {"d":"bb","h":3,"n":"Phone"}])"),
                                        "bb");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].hubId, "hub1");
  EXPECT_EQ(list[0].addedAt, "5");
  EXPECT_FALSE(list[0].isThis);
  EXPECT_EQ(list[1].hubId, "");
  EXPECT_EQ(list[1].platform, "");
  EXPECT_TRUE(list[1].isThis);
  EXPECT_TRUE(AccountDevice::list(base::Json(), "x").empty());
}

}  // namespace
}  // namespace net
