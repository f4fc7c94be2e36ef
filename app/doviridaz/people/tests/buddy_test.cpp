#include "app/doviridaz/people/buddy.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

using base::OrderedJson;

OrderedJson base3() {
  return OrderedJson{{"u", "ana"}, {"i", "00ff"}, {"k", "AkEy"}};
}

std::optional<Buddy> readWith(const char* key, OrderedJson value) {
  auto j = base3();
  j[key] = std::move(value);
  return Buddy::fromJson(j);
}

TEST(BuddyTest, EntriesWithoutUsernameIdOrKeyAreUnreadable) {
  EXPECT_FALSE(Buddy::fromJson(OrderedJson::array()));
  EXPECT_FALSE(Buddy::fromJson(OrderedJson{{"u", "ana"}, {"i", "x"}}));
  EXPECT_FALSE(Buddy::fromJson(OrderedJson{{"u", "ana"}, {"i", 3}, {"k", "k"}}));
  EXPECT_TRUE(Buddy::fromJson(base3()));
}

TEST(BuddyTest, StandingStampAndCheckFallBackAsOlderFormsNeed) {
  auto plain = Buddy::fromJson(base3());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->state, "yes");
  EXPECT_EQ(plain->at, 0);
  EXPECT_EQ(readWith("ck", true)->check, "ok");
  EXPECT_EQ(readWith("ck", "nobody")->check, "nobody");
  EXPECT_EQ(readWith("ck", "maybe")->check, "");
  EXPECT_EQ(readWith("a", 1.9)->at, 1);
  EXPECT_FALSE(readWith("a", "12"));
  EXPECT_FALSE(readWith("a", 1e300));
  EXPECT_FALSE(readWith("a", 18446744073709551615u));
  EXPECT_EQ(readWith("n", 42)->name, "42");
}

TEST(BuddyTest, LongFieldsAreCutOrDroppedAtTheirLimits) {
  EXPECT_EQ(readWith("p", std::string(48000, 'x'))->picture.size(), 48000u);
  EXPECT_EQ(readWith("p", std::string(48001, 'x'))->picture, "");
  EXPECT_EQ(readWith("bp", std::string(12001, 'x'))->banner, "");

  OrderedJson links = OrderedJson::object();
  for (int i = 0; i < 13; ++i)
    links["n" + std::to_string(100 + i)] = "h";
  links["n101"] = std::string(81, 'h');
  auto b = readWith("l", links);
  ASSERT_EQ(b->links.size(), 11u);  // 12 looked at, the long one dropped
  EXPECT_EQ(b->links.front().first, "n100");
  EXPECT_EQ(b->links.back().first, "n111");

  OrderedJson ten = OrderedJson::array();
  for (int i = 0; i < 10; ++i)
    ten.push_back("id" + std::to_string(i));
  EXPECT_EQ(readWith("w", ten)->formerIds.size(), 8u);
  EXPECT_EQ(readWith("w", OrderedJson{"a", 3, "b"})->formerIds, (std::vector<std::string>{"a", "b"}));
}

TEST(BuddyTest, PlainRecordWritesOnlyTheAlwaysKeysAndRoundTrips) {
  Buddy b;
  b.username = "ana";
  b.id = "00ff";
  b.key = "k";
  b.at = 7;
  EXPECT_EQ(base::compact(b.toJson()), R"({"u":"ana","i":"00ff","k":"k","n":"","b":"","s":"yes","a":7})");

  b.links = {{"zz", "one"}, {"aa", "two"}};
  b.home = OrderedJson{{"a", "00ff"}, {"h", OrderedJson::array()}};
  b.check = "other";
  b.own = {{"site", "https://example.org"}};
  b.formerIds = {"old"};
  b.cosmetics = OrderedJson{{"ring", "gold"}};
  auto back = Buddy::fromJson(b.toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, b);
}

TEST(BuddyTest, CopyKeepsStampAndCannotClearHome) {
  Buddy b;
  b.at = 5;
  b.home = OrderedJson{{"a", "x"}};
  b.formerIds = {"w"};
  auto c = b.copyWith({.name = std::string("Ana"), .state = std::string("blocked")});
  EXPECT_EQ(c.name, "Ana");
  EXPECT_EQ(c.state, "blocked");
  EXPECT_EQ(c.at, 5);
  EXPECT_TRUE(c.home);
  EXPECT_EQ(c.formerIds, b.formerIds);
}

TEST(BuddyTest, ShownNameDropsLeadingAtSigns) {
  Buddy b;
  b.username = "@@ana ";
  EXPECT_EQ(b.shown(), "ana");
  b.name = "  Ana B ";
  EXPECT_EQ(b.shown(), "Ana B");
  EXPECT_EQ(tidyBuddyHandle(" @@Ana "), "ana");
}

}  // namespace
}  // namespace doviridaz
