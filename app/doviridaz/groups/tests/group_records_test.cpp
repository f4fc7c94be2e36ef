#include <gtest/gtest.h>

#include "app/doviridaz/groups/group.h"
#include "app/doviridaz/groups/group_envelope.h"
#include "app/doviridaz/groups/group_owed.h"

namespace doviridaz {
namespace {

Group read(const char* text) {
  auto json = base::parseJson(text);
  EXPECT_TRUE(json) << text;
  auto group = Group::fromJson(*json);
  EXPECT_TRUE(group) << text;
  return group.value_or(Group{});
}

TEST(GroupRecords, MissingValuesReadAsTheirDefaults) {
  Group group = read(R"({"id":"g1","gone":"true","members":[{"id":"m1","address":"+15550001"}]})");
  EXPECT_EQ(group.v, 1);
  EXPECT_EQ(group.thread, -1);
  EXPECT_EQ(group.name, "");
  EXPECT_FALSE(group.gone) << "only exactly true is gone";
  ASSERT_EQ(group.members.size(), 1u);
  EXPECT_EQ(group.members[0].shown, "+15550001");
  EXPECT_EQ(group.members[0].key, "");
  EXPECT_EQ(read(R"({"id":"g","v":3.9,"thread":7})").v, 3);

  for (const char* bad :
       {R"({"name":"x"})", R"({"id":5})", R"({"id":"g","v":"2"})", R"({"id":"g","members":{}})",
        R"({"id":"g","members":[{"id":"m","key":4}]})", R"({"id":"g","members":[5]})"})
    EXPECT_FALSE(Group::fromJson(*base::parseJson(bad))) << bad;
  // The store's own form reads back as the same group.
  Group full = read(
      R"({"id":"g","name":"Hike","v":4,"thread":9,"members":[{"id":"a","key":"k","address":"@a","shown":"@A","name":"Ann","photo":"p","admin":true,"me":true}],"gone":true})");
  EXPECT_EQ(Group::fromJson(base::Json(full.toJson())), full);
}

TEST(GroupRecords, TitleFromTheOtherMembers) {
  struct Case {
    const char* members;
    const char* title;
  };
  const Case cases[] = {
      {R"([{"id":"me","me":true,"name":"Me"}])", "Unknown"},
      {R"([{"id":"a","name":"Ann Lee"}])", "Ann Lee"},
      {R"([{"id":"a","name":"Ann Lee"},{"id":"b","name":"Bob"}])", "Ann, Bob"},
      {R"([{"id":"a","name":"","address":"@ann"}])", "@ann"},
  };
  for (const auto& c : cases) {
    Group group = read((std::string(R"({"id":"g","members":)") + c.members + "}").c_str());
    EXPECT_EQ(group.title(), c.title) << c.members;
  }
  EXPECT_EQ(read(R"({"id":"g","name":"Hike","members":[{"id":"a","name":"Ann"}]})").title(), "Hike");
}

TEST(GroupRecords, AdminOfAGoneGroupIsNoAdmin) {
  Group group = read(R"({"id":"g","members":[{"id":"me","me":true,"admin":true}]})");
  EXPECT_TRUE(group.amAdmin());
  group.gone = true;
  EXPECT_FALSE(group.amAdmin());
}

TEST(GroupRecords, StateListsMarkedAdminsAndCarriesGone) {
  Group group = read(
      R"({"id":"g","name":"N","v":2,"members":[{"id":"a","key":"ka","address":"@a","admin":true},{"id":"b","key":"kb"}]})");
  EXPECT_EQ(
      base::compact(group.state()),
      R"({"id":"g","name":"N","v":2,"members":[{"i":"a","k":"ka","a":"@a"},{"i":"b","k":"kb","a":""}],"admins":["a"]})");
  Group::StateChanges gone;
  gone.gone = true;
  EXPECT_EQ(group.state(gone)["gone"], true);
  group.gone = true;
  Group::StateChanges admins;
  admins.admins = std::vector<std::string>{"b"};
  auto state = group.state(admins);
  EXPECT_EQ(state["admins"], base::OrderedJson::array({"b"}));
  EXPECT_EQ(state["gone"], true);
}

TEST(GroupRecords, OwedEntriesReadByShape) {
  auto owed = GroupOwed::fromJson(*base::parseJson(R"({"g":"g","to":"m","i":"e1","at":1.5e12})"));
  ASSERT_TRUE(owed);
  EXPECT_EQ(owed->at, 1'500'000'000'000);
  EXPECT_FALSE(owed->t);
  EXPECT_FALSE(GroupOwed::fromJson(*base::parseJson(R"({"g":"g","to":"m","i":"e1","at":1,"t":5})")));
  EXPECT_FALSE(GroupOwed::fromJson(*base::parseJson(R"({"g":"g","to":"m","at":1})")));
  GroupOwed text{"g", "m", "e", 7, "hi"};
  EXPECT_EQ(base::compact(text.toJson()), R"({"g":"g","to":"m","i":"e","at":7,"t":"hi"})");
  EXPECT_EQ(GroupOwed::fromJson(base::Json(text.toJson())), text);
}

TEST(GroupEnvelope, ReaderKeepsOnlyWellShapedParts) {
  EXPECT_FALSE(GroupEnvelope::read(*base::parseJson(R"({"do":"text","t":"hi"})")));
  EXPECT_FALSE(GroupEnvelope::read(*base::parseJson(R"({"g":7})")));
  EXPECT_FALSE(GroupEnvelope::read(base::Json::array()));
  auto text = GroupEnvelope::read(*base::parseJson(R"({"g":"x","do":"text","t":""})"));
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->text) << "an empty text is no text";
  auto state = GroupEnvelope::read(*base::parseJson(
      R"({"g":"x","do":"state","s":{"members":[{"i":"a","k":"k"},{"i":"b"},{"i":"c","k":"k","a":5},7],"admins":["a",3],"name":"  Hike  "}})"));
  ASSERT_TRUE(state && state->state);
  EXPECT_EQ(state->state->members, (std::vector<GroupEntry>{{"a", "k", ""}, {"c", "k", ""}}));
  EXPECT_EQ(state->state->admins, std::vector<std::string>{"a"});
  EXPECT_EQ(state->state->v, 1);
  EXPECT_EQ(state->state->name, "Hike");
  EXPECT_FALSE(GroupEnvelope::read(*base::parseJson(R"({"g":"x","do":"state","s":[]})"))->state);
  EXPECT_TRUE(GroupEnvelope::read(*base::parseJson(R"({"g":"x","do":"typing","on":true})"))->on);
  EXPECT_FALSE(GroupEnvelope::read(*base::parseJson(R"({"g":"x","do":"typing","on":"true"})"))->on);
  EXPECT_TRUE(isGroupId(std::string(32, 'f')));
  EXPECT_FALSE(isGroupId(std::string(32, 'F')));
  EXPECT_FALSE(isGroupId(std::string(31, 'f')));
}

}  // namespace
}  // namespace doviridaz
