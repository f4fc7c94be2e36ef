#include <gtest/gtest.h>

#include "app/doviridaz/message/emoji_shortcodes.h"
#include "app/doviridaz/message/emoticons.h"
#include "app/doviridaz/message/shortcode_query.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

EditState caret(std::u16string text, int at) {
  return EditState{std::move(text), at, at};
}
EditState caretAtEnd(std::u16string text) {
  const int end = static_cast<int>(text.size());
  return caret(std::move(text), end);
}

TEST(ShortcodeQuery, At) {
  EXPECT_EQ(ShortcodeQuery::at(u":sm", 3), (ShortcodeQuery{0, u"sm"}));
  EXPECT_EQ(ShortcodeQuery::at(u"hi :+1", 6), (ShortcodeQuery{3, u"+1"}));
  EXPECT_EQ(ShortcodeQuery::at(u"(:smi", 5), (ShortcodeQuery{1, u"smi"}));
  EXPECT_EQ(ShortcodeQuery::at(u":s", 2), std::nullopt);  // one character is not yet a query
  EXPECT_EQ(ShortcodeQuery::at(u"word:sm", 7), std::nullopt);
  EXPECT_EQ(ShortcodeQuery::at(u"at 10:30", 8), std::nullopt);
  EXPECT_EQ(ShortcodeQuery::at(u"\u0436:sm", 4), std::nullopt);  // a letter of another script
  EXPECT_EQ(ShortcodeQuery::at(u"x\n:sm", 5), (ShortcodeQuery{2, u"sm"}));
  EXPECT_EQ(ShortcodeQuery::at(u":sm", 4), std::nullopt);
}

class Shortcodes : public ::testing::Test {
 protected:
  std::shared_ptr<const EmojiData> table =
      std::make_shared<const EmojiData>(EmojiData::parse("S\t0\t1\tsmile\t\t\tsmile\n"
                                                         "G\t0\t1\tgrin\t\t\tbig_smile\n"
                                                         "T\t0\t1\tsmiley cat\t\t\tsmiley_cat SMIL\n"
                                                         "H\t0\t1\theart\t\t\theart\n"));
  std::shared_ptr<const EmojiShortcodes> codes = EmojiShortcodes::of(table);
};

TEST_F(Shortcodes, IndexIsSharedPerTable) {
  EXPECT_EQ(EmojiShortcodes::of(table), codes);
  EXPECT_EQ(codes->emojiFor(u"HEART"), u"H");
  EXPECT_EQ(codes->emojiFor(u"nope"), std::nullopt);
}

TEST_F(Shortcodes, MatchGradesThenRecentThenLength) {
  const auto codesOf = [](const std::vector<ShortcodeMatch>& matches) {
    std::vector<std::string> out;
    for (const auto& match : matches) {
      out.push_back(toUtf8(match.entry.emoji) + ":" + toUtf8(match.code));
    }
    return out;
  };
  EXPECT_EQ(codesOf(codes->match(u"smil", {})),
            (std::vector<std::string>{"T:smil", "S:smile", "G:big_smile"}));
  EXPECT_EQ(codesOf(codes->match(u"mile", {})),
            (std::vector<std::string>{"S:smile", "G:big_smile", "T:smiley_cat"}));
  EXPECT_EQ(codesOf(codes->match(u"mile", {u"G"})),
            (std::vector<std::string>{"G:big_smile", "S:smile", "T:smiley_cat"}));
  EXPECT_TRUE(codes->match(u"", {}).empty());
}

TEST_F(Shortcodes, ExpandOnlyWhenTheClosingColonIsTyped) {
  const auto closed = codes->expand(caretAtEnd(u"hi :heart"), caretAtEnd(u"hi :heart:"));
  ASSERT_TRUE(closed);
  EXPECT_EQ(*closed, caretAtEnd(u"hi H"));
  // Typed in the middle of a text.
  EXPECT_EQ(codes->expand(caret(u":heart x", 6), caret(u":heart: x", 7)), caret(u"H x", 1));
  // A paste of the whole code, an unknown code, a selection: nothing.
  EXPECT_EQ(codes->expand(caretAtEnd(u"hi "), caretAtEnd(u"hi :heart:")), std::nullopt);
  EXPECT_EQ(codes->expand(caretAtEnd(u"hi :nope"), caretAtEnd(u"hi :nope:")), std::nullopt);
  EXPECT_EQ(codes->expand(caretAtEnd(u"hi :heart"), EditState{u"hi :heart:", 0, 10}), std::nullopt);
}

TEST(Emoticons, Expand) {
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"hi :)"), caretAtEnd(u"hi :) ")), caretAtEnd(u"hi \U0001F642 "));
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"<3"), caretAtEnd(u"<3\n")), caretAtEnd(u"\u2764\uFE0F\n"));
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"\\o/"), caretAtEnd(u"\\o/\t")), caretAtEnd(u"\U0001F64C\t"));
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"a `x :)"), caretAtEnd(u"a `x :) ")), std::nullopt);
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"a:)"), caretAtEnd(u"a:) ")), std::nullopt);
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"hi :)"), caretAtEnd(u"hi :)x")), std::nullopt);
  EXPECT_EQ(Emoticons::expand(caretAtEnd(u"hi :)"), caretAtEnd(u"ho :) ")), std::nullopt);
  EXPECT_EQ(Emoticons::expand(caret(u":) x", 2), caret(u":)  x", 3)), caret(u"\U0001F642  x", 3));
}

TEST(Emoticons, Finished) {
  EXPECT_EQ(Emoticons::finished(u"love <3  "), u"love \u2764\uFE0F  ");
  EXPECT_EQ(Emoticons::finished(u"done :D"), u"done \U0001F603");
  EXPECT_EQ(Emoticons::finished(u"x:D"), u"x:D");
  EXPECT_EQ(Emoticons::finished(u"`code :D"), u"`code :D");
  EXPECT_EQ(Emoticons::finished(u""), u"");
}

}  // namespace
}  // namespace doviridaz
