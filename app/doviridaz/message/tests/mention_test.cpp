#include "app/doviridaz/message/mention.h"

#include <gtest/gtest.h>

#include "app/doviridaz/message/mention_edit.h"
#include "app/doviridaz/message/mention_person.h"
#include "app/doviridaz/message/mention_query.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

TEST(Mention, CheckedKeepsValidOnesInOrder) {
  std::u16string text;
  std::vector<Mention> many;
  for (int i = 0; i < 31; ++i) {
    many.push_back({static_cast<int>(text.size()), 3, "u:" + std::to_string(i)});
    text += u"@ab ";
  }
  std::reverse(many.begin(), many.end());
  const auto kept = Mention::checked(many, text);
  ASSERT_EQ(kept.size(), 30u);
  EXPECT_EQ(kept.front().id, "u:0");
  EXPECT_EQ(kept.back().id, "u:29");

  const std::u16string ann = u"@Ann hi\n@Bo x";
  const std::vector<std::pair<Mention, bool>> cases = {
      {{0, 4, "a"}, true},
      {{0, 1, "a"}, false},    // a bare "@"
      {{0, 5, "a"}, false},    // ends with a space
      {{5, 4, "a"}, false},    // holds a line feed
      {{1, 3, "a"}, false},    // not at an "@"
      {{0, 4, "a b"}, false},  // id character
      {{0, 4, std::string(65, 'a')}, false},
      {{0, 4, std::string(64, 'a')}, true},
      {{8, 3, "n:1"}, true},
      {{10, 9, "a"}, false},  // beyond the text
      {{-1, 4, "a"}, false},
  };
  for (const auto& [mention, valid] : cases) {
    EXPECT_EQ(Mention::checked({mention}, ann).size(), valid ? 1u : 0u) << mention.toString();
  }
  // The shorter of two at one start wins.
  EXPECT_EQ(Mention::checked({{0, 4, "long"}, {0, 2, "short"}}, ann),
            (std::vector<Mention>{{0, 2, "short"}}));
  // 81 is the longest; 82 is too long.
  const std::u16string longName = u"@" + std::u16string(81, u'x');
  EXPECT_EQ(Mention::checked({{0, 81, "a"}}, longName).size(), 1u);
  EXPECT_EQ(Mention::checked({{0, 82, "a"}}, longName).size(), 0u);
  // Never between the halves of a surrogate pair.
  EXPECT_EQ(Mention::checked({{0, 2, "a"}}, u"@\U0001F600").size(), 0u);
}

TEST(Mention, JsonReadingSkipsWrongShapes) {
  const std::u16string text = u"hi @Ann";
  for (const auto* bad : {R"({"a":1})", R"("x")", "7", "null"}) {
    EXPECT_TRUE(Mention::listFromJson(base::Json::parse(bad), text).empty()) << bad;
  }
  const auto read =
      Mention::listFromJson(base::Json::parse(R"([[1,4],[1,4,7],[3.0,4,"a"],[3,4,"u:1"],"x"])"), text);
  EXPECT_EQ(read, (std::vector<Mention>{{3, 4, "u:1"}}));
  EXPECT_EQ(Mention::listToJson(read).dump(), R"([[3,4,"u:1"]])");
  EXPECT_EQ(read[0].toString(), "Mention(3+4 u:1)");
}

TEST(Mention, TrimmedMovesBack) {
  EXPECT_EQ(Mention::trimmed({{2, 4, "a"}, {7, 3, "b"}}, u"  @Ann hi "), (std::vector<Mention>{{0, 4, "a"}}));
}

TEST(MentionQuery, At) {
  EXPECT_EQ(MentionQuery::at(u"mail me at ann@", 15, {}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(u"hi @an", 6, {}), (MentionQuery{3, u"an"}));
  EXPECT_EQ(MentionQuery::at(u"@", 1, {}), (MentionQuery{0, u""}));
  EXPECT_EQ(MentionQuery::at(u"hi @ an", 7, {}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(u"hi @ann lee", 11, {}), (MentionQuery{3, u"ann lee"}));
  EXPECT_EQ(MentionQuery::at(u"a\n@x\nb", 6, {}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(u"path/@x", 7, {}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(u"\U0001D400@x", 4, {}), std::nullopt);  // a letter outside the BMP
  EXPECT_EQ(MentionQuery::at(u"\U0001F600@x", 4, {}), (MentionQuery{2, u"x"}));
  const std::u16string far = u"@" + std::u16string(41, u'a');
  EXPECT_EQ(MentionQuery::at(far, 42, {}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(far, 41, {}), (MentionQuery{0, std::u16string(40, u'a')}));
  EXPECT_EQ(MentionQuery::at(u"@Ann", 4, {{0, 4, "a"}}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(u"hi", 0, {}), std::nullopt);
  EXPECT_EQ(MentionQuery::at(u"hi", 3, {}), std::nullopt);
}

TEST(MentionPerson, WrittenAndMatched) {
  EXPECT_EQ(MentionPerson::written(u"  Ann \t  Lee \n"), u"Ann Lee");
  EXPECT_EQ(MentionPerson::written(std::u16string(79, u'a') + u"\U0001F600"), std::u16string(79, u'a'));
  EXPECT_EQ(MentionPerson::written(std::u16string(79, u'a') + u" b"), std::u16string(79, u'a'));

  const auto person = [](std::string id, std::u16string name,
                         std::optional<std::u16string> handle = std::nullopt) {
    return MentionPerson{std::move(id), std::move(name), std::move(handle), false, 0};
  };
  const std::vector<MentionPerson> people = {person("1", u"Dan"),        person("2", u"Joanna"),
                                             person("3", u"Bob Anders"), person("4", u"Ann Lee"),
                                             person("5", u""),           person("6", u"Zed", u"annz")};
  std::vector<std::string> ids;
  for (const auto& person : matchMentions(u"AN", people)) {
    ids.push_back(person.id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"4", "3", "6", "1", "2"}));

  std::vector<MentionPerson> crowd;
  for (int i = 0; i < 12; ++i) {
    crowd.push_back({std::to_string(i), u"P", std::nullopt, i == 7, i});
  }
  const auto offered = matchMentions(u"", crowd);
  ASSERT_EQ(offered.size(), 8u);
  EXPECT_EQ(offered[0].id, "7");   // present first
  EXPECT_EQ(offered[1].id, "11");  // then by rank
}

TEST(MentionEdit, FitsMentionsToEdits) {
  const std::u16string old = u"hi @Ann x";
  const std::vector<Mention> ann = {{3, 4, "a"}};
  struct Case {
    std::u16string next;
    int caret;
    int oldStart;
    int oldEnd;
    std::vector<Mention> mentions;
  };
  const std::vector<Case> cases = {
      {u"hi @Annn x", 7, 6, 6, {}},             // typing inside drops it
      {u"hi @Ann! x", 8, 7, 7, {{3, 4, "a"}}},  // typing right after keeps it
      {u"ohi @Ann x", 1, 0, 0, {{4, 4, "a"}}},  // typing before moves it
      {u"hi Z x", 4, 3, 7, {}},                 // pasting over it drops it
  };
  for (const auto& item : cases) {
    const auto fitted = MentionEdit::of(ann, item.next, item.caret, old, item.oldEnd, item.oldStart);
    EXPECT_EQ(fitted.mentions, item.mentions) << toUtf8(item.next);
    EXPECT_FALSE(fitted.text);
  }
  // A backspace on any character of the mention removes all of it.
  for (int at = 4; at <= 7; ++at) {
    std::u16string next = old;
    next.erase(at - 1, 1);
    const auto widened = MentionEdit::of(ann, next, at - 1, old, at, at);
    EXPECT_EQ(widened.text, u"hi  x") << at;
    EXPECT_EQ(widened.caret, 3);
    EXPECT_TRUE(widened.mentions.empty());
  }
  // A forward delete, and a region found by comparing when nothing is known.
  EXPECT_EQ(MentionEdit::region(u"abcd", u"abd", 2, 2, 2), (EditRegion{2, 3, 2}));
  EXPECT_EQ(MentionEdit::region(u"aaa", u"aaaa", std::nullopt, std::nullopt, std::nullopt),
            (EditRegion{3, 3, 4}));
}

}  // namespace
}  // namespace doviridaz
