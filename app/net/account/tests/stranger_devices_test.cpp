// Stranger devices and forwarded removals.

#include "app/net/account/stranger_devices.h"

#include <gtest/gtest.h>

#include "app/net/account/account.h"
#include "app/net/sealing/account_crypto.h"

namespace net {
namespace {

constexpr std::int64_t kHour = 3'600'000;

std::string keyOf(int n) {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%032x", n);
  return buf;
}

AccountDevice listed(const std::string& hub, bool isThis = false) {
  AccountDevice d;
  d.id = "d" + hub;
  d.hubId = hub;
  d.isThis = isThis;
  return d;
}

class Strangers : public ::testing::Test {
 protected:
  base::FakeClock clock_;
  MemoryMeStore store_;
  StrangerDevices strangers_{store_, clock_};
  const std::string own_ = keyOf(999);
};

TEST_F(Strangers, WarnedOnlyOnceItKeepsMakingPrekeysAfterSixHours) {
  const std::vector<AccountDevice> devices = {listed(own_, true)};
  EXPECT_TRUE(strangers_.judge({{keyOf(1), 100}}, devices, own_).empty());
  EXPECT_EQ(strangers_.all().size(), 1u);
  clock_.advance(base::Millis(6 * kHour));
  // The same bundle all along: never a warning.
  EXPECT_TRUE(strangers_.judge({{keyOf(1), 100}}, devices, own_).empty());
  const auto warned = strangers_.judge({{keyOf(1), 200}}, devices, own_);
  ASSERT_EQ(warned.size(), 1u);
  EXPECT_EQ(strangers_.warned().size(), 1u);
  EXPECT_TRUE(strangers_.judge({{keyOf(1), 300}}, devices, own_).empty());
  // Kept across a restart of the app.
  StrangerDevices again(store_, clock_);
  EXPECT_EQ(again.warned().size(), 1u);
  again.mine(keyOf(1));
  EXPECT_TRUE(again.warned().empty());
  EXPECT_FALSE(again.wantsList({{keyOf(1), 400}}, own_, {}));
}

TEST_F(Strangers, UnidentifiedListedDevicesExcuseAsManyStrangers) {
  const std::vector<AccountDevice> devices = {listed(own_, true), listed("")};
  strangers_.judge({{keyOf(1), 1}}, devices, own_);
  clock_.advance(base::Millis(7 * kHour));
  EXPECT_TRUE(strangers_.judge({{keyOf(1), 2}}, devices, own_).empty());
  strangers_.judge({{keyOf(2), 1}}, devices, own_);
  clock_.advance(base::Millis(7 * kHour));
  EXPECT_EQ(strangers_.judge({{keyOf(1), 3}, {keyOf(2), 3}}, devices, own_).size(), 2u);
}

TEST_F(Strangers, ListedKeysGoAndAtMostThirtyTwoStay) {
  StrangerDevices::Heard heard;
  for (int i = 1; i <= 33; ++i) {
    strangers_.judge({{keyOf(i), 1}}, {}, own_);
    clock_.advance(base::Millis(1000));
  }
  EXPECT_EQ(strangers_.all().size(), 32u);
  EXPECT_EQ(strangers_.all().front().deviceKey, keyOf(2));
  strangers_.judge({{keyOf(5), 1}}, {listed(keyOf(5))}, own_);
  EXPECT_EQ(strangers_.all().size(), 31u);
  EXPECT_TRUE(strangers_.wantsList({{keyOf(7), 1}}, own_, {}));
  EXPECT_FALSE(strangers_.wantsList({{keyOf(7), 1}}, own_, {keyOf(7)}));
}

TEST_F(Strangers, UnreadableStoredListIsEmpty) {
  store_.set("acct_strangers", "not json");
  store_.set("linked_hubs", R"({"abc":1})");
  StrangerDevices read(store_, clock_);
  EXPECT_TRUE(read.all().empty());
  EXPECT_EQ(read.linkedNames(), std::set<std::string>{"abc"});
}

TEST(RemovalProof, SignedByTheAccountForThisDeviceWithinTenMinutesOfJoining) {
  const AccountKeySet keys = Account::keysOf(AccountCrypto::newWords());
  const std::int64_t joined = 1'700'000'000'000;
  auto removal = [&](std::int64_t at, const std::string& device) {
    const std::string body = base::compact(base::OrderedJson{
        {"op", "devices"}, {"a", keys.address}, {"by", "x"}, {"at", at}, {"remove", device}});
    return base::Json{{"body", body},
                      {"sig", base::toHex(AccountCrypto::sign(keys.key, base::bytesOf(body)))}};
  };
  struct Case {
    std::int64_t at;
    std::string device;
    bool proven;
  };
  const Case cases[] = {{joined - 9 * 60'000, "me", true},
                        {joined - 11 * 60'000, "me", false},
                        {joined, "someone else", false}};
  for (const auto& c : cases)
    EXPECT_EQ(Account::removalProven(removal(c.at, c.device), keys.address, "me", joined), c.proven) << c.at;
  const std::string other = Account::keysOf(AccountCrypto::newWords()).address;
  EXPECT_FALSE(Account::removalProven(removal(joined, "me"), other, "me", joined));
  EXPECT_FALSE(Account::removalProven(base::Json{{"body", 1}}, keys.address, "me", joined));
}

}  // namespace
}  // namespace net
