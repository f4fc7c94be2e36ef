#include "relay/host_limits/relay_host_limits.h"

#include <gtest/gtest.h>

namespace relay {
namespace {

base::OrderedJson good() {
  return base::OrderedJson::parse(
      R"({"v":1,"disk":2000000000,"up":100000,"down":0,"month":0,"resetDay":3,"wifiOnly":true,"drive":"/srv",)"
      R"("directWhenDown":false,"public":true,"shares":{"b":2,"a":1}})");
}

TEST(RelayHostLimits, RefusesIncompleteOrInvalidValues) {
  struct Case {
    const char* key;
    base::OrderedJson value;
  };
  const Case cases[] = {
      {"v", nullptr},           {"v", 2},           {"disk", 999999999}, {"resetDay", 0},
      {"resetDay", 29},         {"up", -1},         {"month", "5"},      {"down", nullptr},
      {"disk", 1e300 * 1e300},
  };
  ASSERT_TRUE(RelayHostLimits::fromJson(good()));
  for (const auto& c : cases) {
    auto value = good();
    if (c.value.is_null())
      value.erase(c.key);
    else
      value[c.key] = c.value;
    EXPECT_FALSE(RelayHostLimits::fromJson(value)) << c.key << " " << c.value.dump();
  }
}

TEST(RelayHostLimits, ReadsNumbersFlagsAndShares) {
  auto value = good();
  value["resetDay"] = 28.9;
  value["disk"] = 1.5e9;
  value["wifiOnly"] = "true";
  value["public"] = 1;
  value["drive"] = 5;
  value["shares"] = base::OrderedJson::parse(R"({"a":2,"b":-1,"c":"x","d":1.7})");
  auto limits = RelayHostLimits::fromJson(value);
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->resetDay, 28);
  EXPECT_EQ(limits->disk, 1500000000);
  EXPECT_FALSE(limits->wifiOnly);
  EXPECT_FALSE(limits->isPublic);
  EXPECT_EQ(limits->drive, "");
  EXPECT_EQ(limits->shares, (RelayHostLimits::Shares{{"a", 2}, {"d", 1}}));
}

TEST(RelayHostLimits, WritesKeysInOrderWithSortedSharesAndReadsBack) {
  auto limits = RelayHostLimits::fromJson(good());
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->encode(),
            R"({"v":1,"disk":2000000000,"up":100000,"down":0,"month":0,"resetDay":3,"wifiOnly":true,"drive":"/srv",)"
            R"("directWhenDown":false,"public":true,"shares":{"a":1,"b":2}})");
  auto again = RelayHostLimits::decode(limits->encode());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *limits);
  EXPECT_EQ(again->hash(), limits->hash()) << "shares in another order are the same limits";
}

TEST(RelayHostLimits, ShareBytesSplitTheDiskExactly) {
  RelayHostLimits limits;
  limits.disk = 10;
  limits.shares = {{"A", 1}, {"B", 2}, {"Z", 0}};
  EXPECT_EQ(limits.shareBytes({"A", "B"}), (RelayHostLimits::Shares{{"A", 4}, {"B", 6}}));
  EXPECT_EQ(limits.shareBytes({"Z", "A", "B"}), (RelayHostLimits::Shares{{"Z", 0}, {"A", 4}, {"B", 6}}));
  EXPECT_EQ(limits.shareBytes({"Z"}), (RelayHostLimits::Shares{{"Z", 0}}));
  EXPECT_EQ(limits.shareBytes({"new", "A"}), (RelayHostLimits::Shares{{"new", 5}, {"A", 5}}));
  EXPECT_TRUE(limits.shareBytes({}).empty());
  limits.disk = INT64_MAX;
  limits.shares = {{"A", INT64_MAX / 2}, {"B", INT64_MAX / 2}};
  auto big = limits.shareBytes({"A", "B"});
  EXPECT_EQ(big[0].second + big[1].second, INT64_MAX);
}

TEST(RelayHostLimits, RoomHash) {
  EXPECT_EQ(roomHashOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace relay
