#include "app/doviridaz/friends/friendship.h"

#include <gtest/gtest.h>

namespace doviridaz::friendship {
namespace {

core::E2eState state(std::string address, std::string friendState, std::vector<std::string> ids) {
  core::E2eState s;
  s.address = std::move(address);
  s.state = "on";
  s.friendState = std::move(friendState);
  s.id = ids.front();
  s.others.assign(ids.begin() + 1, ids.end());
  return s;
}

TEST(FriendshipTest, AddressesMatchByTheirLastTenDigits) {
  EXPECT_EQ(digits(" +1 (555) 123-4567 "), "5551234567");
  EXPECT_EQ(digits("0044 555 123 4567"), "5551234567");
  EXPECT_EQ(digits("12345"), "12345");
  EXPECT_EQ(digits(" @Ana "), "@ana");
}

TEST(FriendshipTest, FriendStepsFollowBothSides) {
  struct Case {
    const char *address, *current, *what;
    std::optional<std::string> set, say;
    bool sound;
  };
  const Case cases[] = {
      {"5551234567", "asked", "ask", "yes", "yes", false},
      {"5551234567", "want", "yes", "yes", std::nullopt, true},
      {"5551234567", "", "yes", "invited", std::nullopt, false},
      {"5551234567", "", "ask", "invited", std::nullopt, true},
      {"5551234567", "invited", "ask", "invited", std::nullopt, false},
      {"5551234567", "yes", "ask", std::nullopt, "yes", false},
      {"5551234567", "asked", "no", "", std::nullopt, false},
      {"5551234567", "yes", "no", std::nullopt, std::nullopt, false},
      {"5551234567", "yes", "end", "", std::nullopt, false},
      {"@ana", "yes", "end", std::nullopt, std::nullopt, false},
      {"5551234567", "yes", "maybe", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto step = onFriend(c.address, c.current, c.what);
    EXPECT_EQ(step.set, c.set) << c.current << " " << c.what;
    EXPECT_EQ(step.say, c.say) << c.current << " " << c.what;
    EXPECT_EQ(step.sound, c.sound) << c.current << " " << c.what;
  }
  EXPECT_EQ(onText("invited").say, "end");
  EXPECT_FALSE(onText("invited").set);
  EXPECT_EQ(onText("asked").set, "yes");
  EXPECT_FALSE(onText("yes").say);
}

TEST(FriendshipTest, BodiesOfTheWrongShapeAreDropped) {
  EXPECT_EQ(readDo(base::Json{{"do", "end"}}), "end");
  EXPECT_FALSE(readDo(base::Json{{"do", "END"}}));
  EXPECT_FALSE(readDo(base::Json{{"do", 1}}));
  EXPECT_FALSE(readDo(base::Json::array()));
  EXPECT_EQ(readText(base::Json{{"t", "hi"}}), "hi");
  EXPECT_FALSE(readText(base::Json{{"t", ""}}));
  EXPECT_FALSE(readText(base::Json{{"t", 5}}));
}

TEST(FriendshipTest, APeerIdBelongsToTheConversationFurthestAlong) {
  const std::string id(32, 'a');
  const auto byName = state("@ana", "yes", {id});
  const auto byPhone = state("5551234567", "asked", {id});
  EXPECT_EQ(whoIs({byPhone, byName}).at(id), "@ana");

  const auto first = state("5550000001", "yes", {id});
  const auto second = state("5550000000", "yes", {id});
  EXPECT_EQ(whoIs({first, second}).at(id), "5550000000");
}

}  // namespace
}  // namespace doviridaz::friendship
