#include "app/doviridaz/ui/composer/markdown_controller.h"

#include <gtest/gtest.h>

#include "app/doviridaz/message/utf16.h"

namespace doviridaz {
namespace {

using engine::ui::Color;
using engine::ui::TextEditingController;
using engine::ui::TextStyle;

TextStyle field() {
  TextStyle s;
  s.color = Color{0.1, 0.2, 0.3, 1};
  return s;
}
const TextStyle kField = field();

// The piece that covers a UTF-16 position.
const DraftPiece& at(const DraftSpan& span, int pos) {
  for (const auto& p : span.children)
    if (p.from <= pos && pos < p.to) return p;
  static DraftPiece none;
  return none;
}

void coversInOrder(const DraftSpan& span, const std::u16string& text) {
  std::u16string joined;
  int last = 0;
  for (const auto& p : span.children) {
    EXPECT_EQ(p.from, last);
    EXPECT_LT(p.from, p.to);
    joined += p.text;
    last = p.to;
  }
  EXPECT_EQ(joined, text);
}

TEST(MarkdownController, PlainTextRendersAsAPlainField) {
  TextEditingController editing("just words here");
  MarkdownController c(editing);
  const auto span = c.buildTextSpan(kField, true);
  EXPECT_TRUE(span.plain);
  ASSERT_EQ(span.children.size(), 1u);
  EXPECT_FALSE(span.children[0].style);
  EXPECT_EQ(span.style, kField);
}

TEST(MarkdownController, BoldWordDimsItsMarkers) {
  TextEditingController editing("a **bold** b");
  MarkdownController c(editing);
  const auto span = c.buildTextSpan(kField, true);
  EXPECT_FALSE(span.plain);
  coversInOrder(span, u"a **bold** b");
  SpanStyle dim;
  dim.color = kField.color.withAlpha(0.4);
  EXPECT_EQ(at(span, 2).style, dim);
  EXPECT_EQ(at(span, 8).style, dim);
  ASSERT_TRUE(at(span, 5).style);
  EXPECT_EQ(at(span, 5).style->weight, 700);
  EXPECT_EQ(at(span, 5).text, u"bold");
  EXPECT_FALSE(at(span, 0).style);
}

TEST(MarkdownController, CodeAndSpoilerTints) {
  struct Case {
    std::string text;
    int pos;
    std::optional<std::string> family;
    double alpha;
  } cases[] = {
      {"x `code` y", 4, "JetBrains Mono Variable", 0.1},
      {"x ||hid|| y", 5, std::nullopt, 0.18},
      {"x ||`both`|| y", 7, "JetBrains Mono Variable", 0.1},
  };
  for (const auto& k : cases) {
    TextEditingController editing(k.text);
    MarkdownController c(editing);
    const auto span = c.buildTextSpan(kField, false);
    const auto& piece = at(span, k.pos);
    ASSERT_TRUE(piece.style) << k.text;
    EXPECT_EQ(piece.style->family, k.family) << k.text;
    EXPECT_EQ(piece.style->background, kField.color.withAlpha(k.alpha)) << k.text;
  }
}

TEST(MarkdownController, MentionsOverBoldAndWithMarkupOff) {
  TextEditingController editing("**hi @ann there**");
  MarkdownController c(editing);
  SpanStyle look;
  look.weight = 600;
  look.color = Color{0, 0, 1, 1};
  c.mentions = [] { return std::vector<Mention>{{5, 4, "u1"}}; };
  auto span = c.buildTextSpan(kField, false);
  EXPECT_FALSE(at(span, 6).style == look);  // no look: not highlighted
  c.mentionStyle = look;
  span = c.buildTextSpan(kField, false);
  EXPECT_EQ(at(span, 6).style, look);
  EXPECT_EQ(at(span, 2).style->weight, 700);
  c.markupOn = [] { return std::optional<bool>(false); };
  span = c.buildTextSpan(kField, false);
  EXPECT_FALSE(span.plain);
  EXPECT_EQ(at(span, 6).style, look);
  EXPECT_FALSE(at(span, 2).style);
  EXPECT_FALSE(at(span, 0).style);
}

TEST(MarkdownController, CompositionInsideBoldShowsBoth) {
  TextEditingController editing("**bold**");
  MarkdownController c(editing);
  c.composing = TextRange{3, 5};
  auto span = c.buildTextSpan(kField, true);
  coversInOrder(span, u"**bold**");
  ASSERT_TRUE(at(span, 3).style);
  EXPECT_EQ(at(span, 3).style->weight, 700);
  EXPECT_TRUE(at(span, 3).style->underline);
  EXPECT_FALSE(at(span, 2).style->underline);
  EXPECT_FALSE(at(span, 5).style->underline);
  span = c.buildTextSpan(kField, false);
  EXPECT_FALSE(at(span, 3).style->underline);

  // A plain draft still shows what is being composed.
  editing.setText("plain");
  c.composing = TextRange{1, 3};
  span = c.buildTextSpan(kField, true);
  EXPECT_TRUE(span.plain);
  EXPECT_TRUE(at(span, 2).style && at(span, 2).style->underline);
  EXPECT_FALSE(at(span, 0).style);
}

EditState state(const char16_t* text, int base, int extent) {
  return {text, base, extent};
}

TEST(MarkdownController, QuoteTogglesAndKeepsTheSelection) {
  const auto once = MarkdownController::quoted(state(u"one\ntwo", 1, 5));
  EXPECT_EQ(once, state(u"> one\n> two", 3, 9));
  EXPECT_EQ(MarkdownController::quoted(once), state(u"one\ntwo", 1, 5));
}

TEST(MarkdownController, QuoteCases) {
  struct Case {
    EditState in, out;
  } cases[] = {
      // From the middle of a line the whole line is prefixed.
      {state(u"ab cd", 3, 3), state(u"> ab cd", 5, 5)},
      // An empty line after a trailing "\n" blocks removal, so a second prefix goes on.
      {state(u"> a\nb", 0, 4), state(u"> > a\n> b", 2, 8)},
      // No valid selection: the last line.
      {state(u"x\ny", -1, -1), state(u"x\n> y", 5, 5)},
  };
  for (const auto& k : cases)
    EXPECT_EQ(MarkdownController::quoted(k.in), k.out) << toUtf8(k.in.text);
}

TEST(MarkdownController, WrapCases) {
  EXPECT_EQ(MarkdownController::wrapped(state(u"", 0, 0), u"**"), state(u"****", 2, 2));
  EXPECT_EQ(MarkdownController::wrapped(state(u"a big b", 5, 2), u"~~"), state(u"a ~~big~~ b", 4, 7));
  EXPECT_EQ(MarkdownController::wrapped(state(u"end", -1, -1), u"`"), state(u"end``", 4, 4));
}

TEST(MarkdownController, EditsReachTheFieldInOneChange) {
  TextEditingController editing("héllo wörld");
  editing.select(editing.fromUtf16(6), editing.fromUtf16(11));
  MarkdownController c(editing);
  c.composing = TextRange{0, 2};
  int changes = 0;
  editing.addListener([&] { ++changes; });
  c.wrapSelection(u"||");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(editing.text(), "héllo ||wörld||");
  EXPECT_EQ(editing.toUtf16(editing.base()), 8);
  EXPECT_EQ(editing.toUtf16(editing.extent()), 13);
  EXPECT_FALSE(c.composing);
  c.quoteSelection();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(editing.text(), "> héllo ||wörld||");
}

}  // namespace
}  // namespace doviridaz
