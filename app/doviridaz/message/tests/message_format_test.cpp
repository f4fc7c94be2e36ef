#include "app/doviridaz/message/message_format.h"

#include <gtest/gtest.h>

#include "app/doviridaz/message/message_link.h"
#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

// Each run as "text=look": look is m (marker), b (bar), i (item) or the style, then sN / lN.
std::vector<std::string> looks(std::u16string_view text, const MessageFormat& format) {
  std::vector<std::string> out;
  for (const auto& run : format.runs) {
    std::string look = run.marker ? "m" : run.bar ? "b" : run.item ? "i" : std::to_string(run.style);
    if (run.spoiler >= 0) {
      look += " s" + std::to_string(run.spoiler);
    }
    if (run.link >= 0) {
      look += " l" + std::to_string(run.link);
    }
    out.push_back(toUtf8(text.substr(run.start, run.end - run.start)) + "=" + look);
  }
  return out;
}

std::vector<TextRange> linkRanges(std::u16string_view text) {
  std::vector<TextRange> ranges;
  for (const auto& link : MessageLink::find(text)) {
    ranges.push_back({link.start, link.end});
  }
  return ranges;
}

void expectCovering(const MessageFormat& format, int length) {
  int at = 0;
  for (const auto& run : format.runs) {
    EXPECT_EQ(run.start, at);
    EXPECT_LT(run.start, run.end);
    at = run.end;
  }
  EXPECT_EQ(at, length);
}

TEST(MessageFormat, EmptyTextHasNoRuns) {
  const auto format = MessageFormat::parse(u"");
  EXPECT_TRUE(format.runs.empty());
  EXPECT_EQ(format.spoilers, 0);
  EXPECT_TRUE(format.isPlain());
  EXPECT_EQ(MessageFormat::plain(u""), u"");
}

TEST(MessageFormat, LongOrTriggerlessTextIsOneRun) {
  std::u16string longText(20001 - 5, u'x');
  longText += u"**a**";
  const auto format = MessageFormat::parse(longText);
  ASSERT_EQ(format.runs.size(), 1u);
  EXPECT_EQ(format.runs[0], (FormatRun{0, 20001}));

  const auto plain = MessageFormat::parse(u"hello there", {{0, 5}}, {{6, 11}});
  ASSERT_EQ(plain.runs.size(), 1u);
  EXPECT_EQ(plain.runs[0], (FormatRun{0, 11}));
  // "#" and "+" trigger nothing.
  EXPECT_EQ(MessageFormat::parse(u"# title + more").runs.size(), 1u);
}

struct Case {
  std::u16string text;
  std::vector<std::string> looks;
};

TEST(MessageFormat, Runs) {
  const std::vector<Case> cases = {
      {u"**bold** and *it* ~~s~~ ||secret text here long|| `code`",
       {"**=m", "bold=1", "**=m", " and =0", "*=m", "it=2", "*=m", " =0", "~~=m", "s=4", "~~=m", " =0",
        "||=m", "secret text here long=64 s0", "||=m", " =0", "`=m", "code=8", "`=m"}},
      {u"**a *b* c**", {"**=m", "a =1", "*=m", "b=3", "*=m", " c=1", "**=m"}},
      {u"***x***", {"***=m", "x=3", "***=m"}},
      {u"2*3*4 and *a*b", {"2*3*4 and *a*b=0"}},
      {u"snake_case_name", {"snake_case_name=0"}},
      {u"x__y__", {"x__y__=0"}},
      {u"**x**y", {"**=m", "x=1", "**=m", "y=0"}},
      {u"~~x~~y", {"~~=m", "x=4", "~~=m", "y=0"}},
      {u"**a\nb**", {"**a\nb**=0"}},
      {u"~~ a~~", {"~~ a~~=0"}},
      {u"a||b||", {"a=0", "||=m", "b=64 s0", "||=m"}},
      {u"\\*no\\*", {"\\=m", "*no=0", "\\=m", "*=0"}},
      {u"```js\nlet x\n```", {"```js\n=m", "let x=24", "\n```=m"}},
      {u"``` x ```", {"```=m", " x =24", "```=m"}},
      {u"```\n\n```", {"```\n\n```=0"}},
      {u"```a", {"```a=0"}},
      {u"> x", {"> =b", "x=32"}},
      {u"> **x**", {"> =b", "**=m", "x=33", "**=m"}},
      {u"> ", {"> =0"}},
      {u">x", {">x=0"}},
      {u"- item", {"- =i", "item=0"}},
      {u"* x", {"* =i", "x=0"}},
      {u"  2. two", {"  2. =i", "two=0"}},
      {u"1) one", {"1) =i", "one=0"}},
      {u"-a", {"-a=0"}},
      {u"1234. no", {"1234. no=0"}},
      {u"       - seven", {"       - seven=0"}},
      {u"||a ||b|| c||", {"||=m", "a ||b=64 s0", "||=m", " c||=0"}},
      {u"||x|| ~~||y||~~", {"||=m", "x=64 s0", "||=m", " =0", "~~||=m", "y=68 s1", "||~~=m"}},
      {u"`a**b**`", {"`=m", "a**b**=8", "`=m"}},
      {u"``x``", {"`=0", "`=m", "x=8", "`=m", "`=0"}},
  };
  for (const auto& item : cases) {
    const auto format = MessageFormat::parse(item.text);
    EXPECT_EQ(looks(item.text, format), item.looks) << toUtf8(item.text);
    expectCovering(format, static_cast<int>(item.text.size()));
  }
}

TEST(MessageFormat, MaskedLinkPointsOnlyAtAGivenLink) {
  const std::u16string text = u"see [x](https://example.org/a) now";
  const auto format = MessageFormat::parse(text, {}, linkRanges(text));
  EXPECT_EQ(looks(text, format),
            (std::vector<std::string>{"see =0", "[=m", "x=128 l0", "](https://example.org/a)=m", " now=0"}));
  EXPECT_EQ(MessageFormat::plain(text), u"see x now");

  // Without the link range the brackets stay as written.
  EXPECT_TRUE(MessageFormat::parse(text).isPlain());
  // A label shaped like a domain or holding an address may not pose as another address.
  for (const std::u16string posing :
       {u"[bank.com](https://evil.example/x)", u"[www.bank.com](https://evil.example/x)",
        u"[see https://bank.com](https://evil.example/x)"}) {
    const auto posed = MessageFormat::parse(posing, {}, linkRanges(posing));
    for (const auto& run : posed.runs) {
      EXPECT_EQ(run.link, -1) << toUtf8(posing);
    }
  }
}

TEST(MessageFormat, KeptRangesAreTakenWhole) {
  const std::u16string text = u"@a_b_c and _x_";
  const auto format = MessageFormat::parse(text, {{0, 6}});
  EXPECT_EQ(looks(text, format), (std::vector<std::string>{"@a_b_c and =0", "_=m", "x=2", "_=m"}));
  // Ranges outside the text are clamped; overlapping ranges are fine.
  const auto clamped = MessageFormat::parse(u"*a*", {{-5, 1}, {0, 99}}, {{2, 1}});
  EXPECT_EQ(looks(u"*a*", clamped), (std::vector<std::string>{"*a*=0"}));
}

TEST(MessageFormat, PlainPreview) {
  EXPECT_EQ(MessageFormat::plain(u"**bold** and *it* ~~s~~ ||secret text here long|| `code`"),
            u"bold and it s ▒▒▒▒▒▒▒▒ code");
  EXPECT_EQ(MessageFormat::plain(u"||aaaaaaaaaaaa|| ||bb||"), u"▒▒▒▒▒▒▒▒ ▒▒");
  EXPECT_EQ(MessageFormat::plain(u"a||b||"), u"a▒");
  EXPECT_EQ(MessageFormat::plain(u"\\*no\\*"), u"*no*");
  EXPECT_EQ(MessageFormat::plain(u"```js\nlet x\n```"), u"let x");
  EXPECT_EQ(MessageFormat::plain(u"- one\n> two"), u"- one\ntwo");
  EXPECT_EQ(MessageFormat::plain(u"plain text"), u"plain text");
  EXPECT_EQ(MessageFormat::plain(u"**https://a.com/x_y_**"), u"https://a.com/x_y_");
}

TEST(MessageFormat, ItemsAndMarks) {
  EXPECT_TRUE(MessageFormat::parse(u"text\n- item").hasItems());
  EXPECT_FALSE(MessageFormat::parse(u"**x**").hasItems());
  const std::vector<std::tuple<std::u16string, std::u16string, int>> marks = {
      {u"  - ", u"•", 1},   {u"12) ", u"12)", 0},   {u"* ", u"•", 0}, {u"   1. ", u"1.", 1},
      {u"    - ", u"•", 2}, {u"      - ", u"•", 3}, {u" - ", u"•", 0}};
  for (const auto& [text, mark, indent] : marks) {
    EXPECT_EQ(MessageFormat::itemMark(text), std::make_pair(mark, indent)) << toUtf8(text);
  }
}

TEST(MessageFormat, LoneSurrogatesAndAstralTextAreRead) {
  const std::u16string text = u"\xD800**a**\U0001F600_b_";
  const auto format = MessageFormat::parse(text);
  expectCovering(format, static_cast<int>(text.size()));
  EXPECT_EQ(MessageFormat::plain(text),
            u"\xD800"
            u"a\U0001F600b");
}

TEST(FormatRun, TextForm) {
  EXPECT_EQ((FormatRun{0, 4, 3}).toString(), "FormatRun(0-4 3)");
  EXPECT_EQ((FormatRun{1, 2, 64, true, false, false, 0}).toString(), "FormatRun(1-2 marker s0)");
  EXPECT_EQ((FormatRun{2, 5, 128, false, false, false, -1, 1}).toString(), "FormatRun(2-5 128 l1)");
  EXPECT_EQ((FormatRun{0, 2, 32, false, true}).toString(), "FormatRun(0-2 bar)");
}

}  // namespace
}  // namespace doviridaz
