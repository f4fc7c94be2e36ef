#include "app/core/records/conversation.h"

#include <gtest/gtest.h>

#include "app/core/records/shape_error.h"

namespace core {
namespace {

Json base(Json extra = Json::object()) {
  Json map = {{"id", 5}, {"date", 0}};
  map.update(extra);
  return map;
}

TEST(ConversationRecord, TheSmallestMapGivesTheDefaults) {
  const Conversation c = Conversation::from(base());
  EXPECT_TRUE(c.people.empty());
  EXPECT_EQ(c.snippet, "");
  EXPECT_FALSE(c.unread || c.error || c.archived || c.pinned || c.muted || c.blocked || c.encrypted);
  EXPECT_FALSE(c.heard || c.draft || c.name || c.group);
  EXPECT_EQ(c.title(), "Unknown");
}

TEST(ConversationRecord, HeardAndSnippetRules) {
  struct Case {
    Json extra;
    std::string snippet;
    std::optional<std::string> heard;
  } cases[] = {
      {{{"heard", "   "}}, "", std::nullopt},
      {{{"heard", " hi "}}, "", " hi "},
      {{{"snippet", "> see you\nFine"}}, "Fine", std::nullopt},
      {{{"snippet", "> see you"}}, "> see you", std::nullopt},
      {{{"snippet", "> see you\n   "}}, "> see you\n   ", std::nullopt},
      {{{"snippet", ">  \nFine"}}, ">  \nFine", std::nullopt},
      {{{"snippet", "> q\n  two\nlines "}}, "two\nlines", std::nullopt},
  };
  for (const auto& c : cases) {
    const Conversation row = Conversation::from(base(c.extra));
    EXPECT_EQ(row.snippet, c.snippet) << c.extra.dump();
    EXPECT_EQ(row.heard, c.heard) << c.extra.dump();
  }
}

TEST(ConversationRecord, FlagsAreExactlyTrue) {
  const Conversation c = Conversation::from(base({{"unread", 3}, {"pinned", true}, {"muted", "true"}}));
  EXPECT_FALSE(c.unread);
  EXPECT_TRUE(c.pinned);
  EXPECT_FALSE(c.muted);
}

TEST(ConversationRecord, WrongShapesFailTheWholeRead) {
  const Json bad[] = {Json{{"date", 0}},         Json{{"id", 5}},        base({{"people", {1}}}),
                      base({{"people", "x"}}),   base({{"snippet", 1}}), base({{"heard", false}}),
                      base({{"name", 3}}),       base({{"draft", {1}}}), base({{"people", {{{"name", 1}}}}}),
                      base({{"date", "today"}}), Json("not a map")};
  for (const auto& map : bad) {
    EXPECT_THROW(Conversation::from(map), ShapeError) << map.dump();
    EXPECT_FALSE(Conversation::fromJson(map));
  }
}

TEST(ConversationRecord, Titles) {
  const Person redFox{"+1", "Red Fox", std::nullopt, std::nullopt};
  const Person blueJay{"+2", std::nullopt, std::nullopt, "Blue Jay"};
  EXPECT_EQ(Conversation::peopleTitle({redFox, blueJay}), "Red, Blue");
  EXPECT_EQ(Conversation::peopleTitle({redFox}), "Red Fox");
  Conversation named = Conversation::from(base());
  named.people = {redFox};
  named.name = "";
  EXPECT_EQ(named.title(), "");
}

TEST(ConversationRecord, CopyWithChangesOnlyTheFlagsGiven) {
  Conversation c = Conversation::from(base({{"people", {{{"address", "+1"}}}}, {"unread", true}}));
  const Conversation pinned = c.copyWith({.pinned = true});
  EXPECT_TRUE(pinned.pinned);
  EXPECT_TRUE(pinned.unread);
  EXPECT_EQ(pinned.people, c.people);
  c.pinned = true;
  EXPECT_EQ(pinned, c);
  EXPECT_EQ(Conversation::from(pinned.toJson()), pinned);
}

TEST(PersonRecord, Labels) {
  struct Case {
    Json map;
    std::string label;
  } cases[] = {
      {{{"address", "+1"}, {"name", ""}, {"business", "Shop"}}, "Shop"},
      {{{"address", "+1"}, {"business", ""}}, "+1"},
      {{{"address", "+1"}, {"name", "Ann"}, {"business", "Shop"}}, "Ann"},
      {Json::object(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Person::from(c.map).label(), c.label) << c.map.dump();
  EXPECT_THROW(Person::from(Json{{"photo", 1}}), ShapeError);
}

}  // namespace
}  // namespace core
