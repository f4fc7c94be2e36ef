#include "app/people/ui/person_reach/person_reach.h"

#include <gtest/gtest.h>

#include "app/people/service/people_service.h"

namespace people {
namespace {

class FakeNetworks : public PeopleService {
 public:
  std::vector<NetworkContacts> networks() const override { return list; }
  std::vector<NetworkContacts> list;
};

class PersonReachTest : public ::testing::Test {
 protected:
  void SetUp() override { PeopleService::install(fake); }
  void TearDown() override { PeopleService::install(nullptr); }
  std::shared_ptr<FakeNetworks> fake = std::make_shared<FakeNetworks>();
};

TEST_F(PersonReachTest, NothingElseWithoutNetworks) {
  EXPECT_TRUE(otherReaches("+15551234567", "Ann Lee").empty());
}

TEST_F(PersonReachTest, ANumbersChatsElsewhereButNeverTheNumberItself) {
  core::InboxContact telegram{"telegram",         "t1", "Ann L", std::string("+1 555 123 4567"), std::nullopt,
                              std::string("@ann")};
  core::InboxContact signal{"signal",     "s1",        "Someone Else", std::string("+15550000000"),
                            std::nullopt, std::nullopt};
  fake->list = {{"telegram", "Telegram", {telegram}}, {"signal", "Signal", {signal}}};
  std::vector<core::Reach> ways = otherReaches("(555) 123-4567", "Ann Lee");
  ASSERT_EQ(ways.size(), 1u);
  ASSERT_TRUE(ways[0].contact);
  EXPECT_EQ(ways[0].contact->user, "t1");
}

TEST_F(PersonReachTest, ByAnUnambiguousNameWhenTheNumberIsUnknown) {
  core::InboxContact telegram{"telegram", "t1", "Ann  Lee", std::nullopt, std::nullopt, std::nullopt};
  fake->list = {{"telegram", "Telegram", {telegram}}};
  std::vector<core::Reach> ways = otherReaches("+15559999999", "ann lee");
  ASSERT_EQ(ways.size(), 1u);
  EXPECT_EQ(ways[0].contact->network, "telegram");
}

}  // namespace
}  // namespace people
