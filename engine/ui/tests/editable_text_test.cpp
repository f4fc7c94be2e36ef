#include "engine/ui/editable_text.h"

#include <gtest/gtest.h>
#include <pango/pango.h>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

// A field at a known place, and where its characters are drawn, measured with the field's own style.
class EditableTextTest : public ::testing::Test {
 protected:
  static inline const Offset kAt{20, 30};

  void show(const std::string& text, std::optional<int> maxLines = 1, int minLines = 1) {
    controller.setText(text);
    field = make<EditableText>(controller, node);
    field->maxLines = maxLines;
    field->minLines = minLines;
    field->onSubmitted = [&](const std::string& t) { submitted.push_back(t); };
    field->onContextMenu = [&](EditableTextState& s) { menu = s.contextMenuAnchors(); };
    field->styledRuns = runs;
    mount();
  }
  void mount() { h.pump(make<Padding>(EdgeInsets{kAt.x, kAt.y, 0, 0}, make<Align>(Alignment::topLeft(), make<SizedBox>(300.0, std::nullopt, field)))); }
  // The window point at the middle of the character that starts at a byte index.
  Offset charAt(int index) {
    Paragraph p(controller.text(), TextStyle{});
    p.layout(kInfinity);
    int next = index + 1;
    while (next < static_cast<int>(controller.text().size()) && (controller.text()[next] & 0xc0) == 0x80) ++next;
    Rect a = p.caretAt(index), b = p.caretAt(next);
    return Offset{(a.left + b.left) / 2, a.center().y} + kAt;
  }
  Offset caretAt(int index) {
    Paragraph p(controller.text(), TextStyle{});
    p.layout(kInfinity);
    return p.caretAt(index).center() + kAt;
  }
  std::string selected() const {
    return controller.text().substr(controller.selectionStart(), controller.selectionEnd() - controller.selectionStart());
  }
  EditableTextState& state() { return h.byType<EditableText>().state<EditableTextState>(); }
  double height() { return h.byType<EditableText>().rect().height; }

  Harness h{{400, 300}};
  TextEditingController controller;
  FocusNode node{"field"};
  std::shared_ptr<EditableText> field;
  std::vector<std::string> submitted;
  std::optional<ContextMenuAnchors> menu;
  std::function<std::vector<StyledRun>()> runs;
};

int find(const std::string& text, const std::string& part) { return static_cast<int>(text.find(part)); }

TEST_F(EditableTextTest, DoubleClickSelectsTheWordInAnyScript) {
  struct Case {
    std::string text, clickIn, word;
  };
  std::vector<Case> cases = {
      {"hello brave world", "rav", "brave"},
      {"one, two", ",", ", "},                                    // between words: the gap
      {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80", "\xd1\x80\xd0\xb8",
       "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},       // Cyrillic
      {"\xce\xba\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1 \xce\xba\xcf\x8c\xcf\x83\xce\xbc\xce\xb5",
       "\xcf\x8c", "\xce\xba\xcf\x8c\xcf\x83\xce\xbc\xce\xb5"},   // Greek, the second word
      {"\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2\xe0\xb8\x87\xe0\xb9\x88\xe0\xb8\xb2\xe0\xb8\xa2", "\xe0\xb9\x84", "\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2"},  // Thai, written without spaces between words
      {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7\x20\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85", "\xd8\xb9\xd8\xa7\xd9\x84", "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85"},  // Arabic, right to left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    show(c.text);
    h.advance(ms(400));  // no click of the previous case counts towards this one
    Offset at = charAt(find(c.text, c.clickIn));
    h.tap(at);
    EXPECT_EQ(selected(), "");
    h.tap(at);
    EXPECT_EQ(selected(), c.word);
    EXPECT_TRUE(node.hasFocus());
  }
}

TEST_F(EditableTextTest, TripleClickSelectsTheParagraphAndALateClickStartsAgain) {
  show("first line\nsecond line here\nthird", std::nullopt);
  Offset at = charAt(find(controller.text(), "line here"));
  for (int i = 0; i < 3; ++i) h.tap(at);
  EXPECT_EQ(selected(), "second line here");
  h.advance(ms(400));
  h.tap(at);
  EXPECT_EQ(selected(), "");
  EXPECT_EQ(controller.cursor(), find(controller.text(), "line here"));
}

TEST_F(EditableTextTest, DragSelectsFromThePressAcrossLinesAndShiftClickExtends) {
  show("alpha beta\ngamma delta", std::nullopt);
  const std::string& t = controller.text();
  h.drag(caretAt(find(t, "beta")), caretAt(find(t, "delta")) - caretAt(find(t, "beta")));
  EXPECT_EQ(controller.base(), find(t, "beta"));
  EXPECT_EQ(controller.extent(), find(t, "delta"));
  EXPECT_EQ(selected(), "beta\ngamma ");

  // A double click and drag grows by whole words.
  h.advance(ms(400));
  h.tap(charAt(find(t, "eta")));
  h.drag(charAt(find(t, "eta")), charAt(find(t, "elta")) - charAt(find(t, "eta")));
  EXPECT_EQ(selected(), "beta\ngamma delta");

  // A mouse held still before it moves still selects rather than turning into a long press.
  h.advance(ms(400));
  int mouse = h.down(caretAt(0), PointerKind::mouse);
  h.advance(ms(700));
  h.move(mouse, caretAt(find(t, "beta")), PointerKind::mouse);
  h.up(mouse, PointerKind::mouse);
  h.pump();
  EXPECT_EQ(selected(), "alpha ");

  h.advance(ms(400));
  h.tap(caretAt(2));
  h.advance(ms(400));
  h.tap(caretAt(find(t, "mma")), kPrimaryButton, kShift);
  EXPECT_EQ(controller.base(), 2);
  EXPECT_EQ(controller.extent(), find(t, "mma"));
}

TEST_F(EditableTextTest, TouchTapPlacesTheCaretOnLiftAndLongPressSelectsTheWord) {
  show("tap or hold");
  int p = h.down(caretAt(find(controller.text(), "hold")));
  h.pump();
  EXPECT_FALSE(node.hasFocus());
  h.up(p);
  h.pump();
  EXPECT_EQ(controller.cursor(), find(controller.text(), "hold"));
  // A second tap soon after selects the word.
  p = h.down(caretAt(find(controller.text(), "hold")));
  h.up(p);
  h.pump();
  EXPECT_EQ(selected(), "hold");

  std::vector<SelectionCause> causes;
  field->onSelectionChanged = [&](int, int, SelectionCause c) { causes.push_back(c); };
  mount();
  h.advance(ms(400));
  p = h.down(charAt(find(controller.text(), "r ")));
  h.advance(ms(600));
  h.up(p);
  h.pump();
  EXPECT_EQ(selected(), "or");
  ASSERT_FALSE(causes.empty());
  EXPECT_EQ(causes.back(), SelectionCause::longPress);
}

TEST_F(EditableTextTest, SelectionAndWordKeys) {
  struct Case {
    int base, extent;
    std::uint32_t key;
    int modifiers;
    int wantBase, wantExtent;
  };
  // "one two three": words start at 0, 4, 8 and end at 3, 7, 13.
  std::vector<Case> cases = {
      {5, 5, keys::right, kShift, 5, 6},
      {5, 6, keys::left, kShift, 5, 5},
      {5, 5, keys::left, kShift, 5, 4},
      {2, 6, keys::left, 0, 2, 2},  // a plain arrow collapses to the selection's side
      {2, 6, keys::right, 0, 6, 6},
      {5, 5, keys::right, kControl, 7, 7},
      {7, 7, keys::right, kControl, 13, 13},
      {5, 5, keys::left, kControl, 4, 4},
      {4, 4, keys::left, kControl | kShift, 4, 0},
      {5, 5, keys::home, kShift, 5, 0},
      {5, 5, keys::end, 0, 13, 13},
      {5, 5, keys::a, kControl, 0, 13},
  };
  show("one two three");
  node.requestFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.base << "," << c.extent << " key " << c.key << " mods " << c.modifiers);
    controller.select(c.base, c.extent);
    h.key(c.key, c.modifiers);
    EXPECT_EQ(controller.base(), c.wantBase);
    EXPECT_EQ(controller.extent(), c.wantExtent);
  }
  controller.select(7, 7);
  h.key(keys::backspace, kControl);
  EXPECT_EQ(controller.text(), "one  three");
  h.key(keys::del, kControl);
  EXPECT_EQ(controller.text(), "one ");
}

TEST_F(EditableTextTest, ClipboardKeysWorkOnTheSelection) {
  show("copy cut paste");
  node.requestFocus();
  controller.select(0, 4);
  h.key(keys::c, kControl);
  EXPECT_EQ(h.host().clipboard, "copy");
  controller.select(5, 9);
  h.key(keys::x, kControl);
  EXPECT_EQ(h.host().clipboard, "cut ");
  EXPECT_EQ(controller.text(), "copy paste");
  controller.select(0, 0);
  h.key(keys::v, kControl);
  EXPECT_EQ(controller.text(), "cut copy paste");
  EXPECT_EQ(controller.cursor(), 4);
  // One line takes pasted line breaks as spaces.
  h.host().clipboard = "a\nb";
  h.key(keys::v, kControl);
  EXPECT_EQ(controller.text(), "cut a bcopy paste");
  // A read-only field copies but neither cuts nor pastes nor takes typing.
  field->readOnly = true;
  mount();
  controller.select(0, 3);
  h.key(keys::c, kControl);
  EXPECT_EQ(h.host().clipboard, "cut");
  h.key(keys::x, kControl);
  h.key(keys::v, kControl);
  h.key(keys::backspace);
  h.key('q', 0, "q");
  h.host().textClient->deleteSurrounding(-1, 1);
  EXPECT_EQ(controller.text(), "cut a bcopy paste");
}

TEST_F(EditableTextTest, EnterSubmitsOneLineAndBreaksManyLines) {
  show("abc");
  node.requestFocus();
  h.key(keys::enter);
  EXPECT_EQ(controller.text(), "abc");
  EXPECT_EQ(submitted, std::vector<std::string>{"abc"});
  show("abc", 4);
  node.requestFocus();
  h.key(keys::enter);
  EXPECT_EQ(controller.text(), "abc\n");
  EXPECT_EQ(submitted.size(), 1u);
}

TEST_F(EditableTextTest, UpAndDownKeepTheColumn) {
  show("abcdef\nab\nabcdef", std::nullopt);
  node.requestFocus();
  controller.select(4, 4);
  h.key(keys::down);
  EXPECT_EQ(controller.cursor(), 9);  // the short line's end
  h.key(keys::down);
  EXPECT_EQ(controller.cursor(), 14);  // back in the column it started from
  h.key(keys::up, kShift);
  EXPECT_EQ(controller.base(), 14);
  EXPECT_EQ(controller.extent(), 9);
  h.key(keys::up);
  h.key(keys::up);
  EXPECT_EQ(controller.cursor(), 0);  // above the first line: the start
  h.key(keys::end);
  EXPECT_EQ(controller.cursor(), 6);  // the end of the line, not of the text
}

TEST_F(EditableTextTest, FieldGrowsWithItsLinesUpToMaxLines) {
  show("", 3, 2);
  double two = height();
  EXPECT_GT(two, 0);
  show("1\n2\n3", 3, 2);
  double three = height();
  EXPECT_NEAR(three, two * 1.5, 2);
  show("1\n2\n3\n4\n5", 3, 2);
  EXPECT_NEAR(height(), three, 1e-9);
  show("one", 1);
  EXPECT_NEAR(height(), two / 2, 2);
  // The caret at the end of five lines in a field of three is scrolled into view.
  show("1\n2\n3\n4\n5", 3, 2);
  node.requestFocus();
  h.pump();
  Rect box = h.byType<EditableText>().rect();
  EXPECT_GE(h.host().caret.top, box.top);
  EXPECT_LE(h.host().caret.bottom(), box.bottom() + 1e-6);
}

TEST_F(EditableTextTest, AnchorsOfASelectionOverTwoLines) {
  show("first line\nsecond", std::nullopt);
  const std::string& t = controller.text();
  Paragraph p(t, TextStyle{});
  p.layout(kInfinity);
  LineMetrics l0 = p.line(0), l1 = p.line(1);
  int from = find(t, "line"), to = find(t, "ond");
  controller.select(from, to);
  h.pump();
  auto g = state().selectionGeometry();
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->start.x, p.caretAt(from).left, 1e-6);
  EXPECT_NEAR(g->start.y, l0.top + l0.height, 1e-6);
  EXPECT_NEAR(g->end.x, p.caretAt(to).left, 1e-6);
  EXPECT_NEAR(g->end.y, l1.top + l1.height, 1e-6);
  EXPECT_NEAR(g->startLineHeight, l0.height, 1e-6);
  // The box covers the first line from the start and the second line up to the end.
  EXPECT_NEAR(g->bounds.left, 0, 1e-6);
  EXPECT_NEAR(g->bounds.top, l0.top, 1e-6);
  EXPECT_NEAR(g->bounds.bottom(), l1.top + l1.height, 1e-6);
  EXPECT_GE(g->bounds.right(), p.caretAt(find(t, "\n")).left);
  EXPECT_EQ(g->global(g->end), g->end + kAt);

  auto anchors = state().contextMenuAnchors();
  ASSERT_TRUE(anchors && anchors->secondary);
  EXPECT_NEAR(anchors->primary.y, kAt.y + l0.top, 1e-6);
  EXPECT_NEAR(anchors->secondary->y, kAt.y + l1.top + l1.height, 1e-6);
  EXPECT_NEAR(anchors->primary.x, anchors->secondary->x, 1e-9);

  // A secondary tap inside the selection keeps it and anchors the menu at the tap.
  Offset tap = charAt(find(t, "sec"));
  h.tap(tap, kSecondaryButton);
  EXPECT_EQ(controller.selectionStart(), from);
  EXPECT_EQ(controller.selectionEnd(), to);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->primary, tap);
  EXPECT_FALSE(menu->secondary);
  std::vector<ContextMenuItemKind> kinds;
  for (auto& item : state().contextMenuItems()) kinds.push_back(item.kind);
  EXPECT_EQ(kinds, (std::vector<ContextMenuItemKind>{ContextMenuItemKind::cut, ContextMenuItemKind::copy,
                                                     ContextMenuItemKind::paste, ContextMenuItemKind::selectAll}));
  // Outside it, the caret moves there.
  h.tap(caretAt(1), kSecondaryButton);
  EXPECT_EQ(controller.selectionStart(), 1);
  EXPECT_EQ(controller.selectionEnd(), 1);
}

// Byte ranges of the attributes of one kind the field draws with.
std::vector<std::pair<int, int>> rangesOf(const Paragraph* p, PangoAttrType type) {
  std::vector<std::pair<int, int>> out;
  if (!p || !p->attributes()) return out;
  GSList* all = pango_attr_list_get_attributes(p->attributes());
  for (GSList* i = all; i; i = i->next) {
    auto* a = static_cast<PangoAttribute*>(i->data);
    if (a->klass->type == type) out.emplace_back(a->start_index, a->end_index);
    pango_attribute_destroy(a);
  }
  g_slist_free(all);
  return out;
}

TextLook boldLook() {
  TextLook look;
  look.weight = 700;
  return look;
}

TEST_F(EditableTextTest, StyledRunsLandOnTheBytesOfTheirUtf16Positions) {
  struct Case {
    std::string text;
    int from, to;
    std::vector<std::pair<int, int>> bytes;
  };
  const std::vector<Case> cases = {
      {"hello", 1, 3, {{1, 3}}},
      {"h\u00e9llo", 2, 4, {{3, 5}}},       // e acute is two bytes, one unit
      {"a\U0001F600bold", 3, 7, {{5, 9}}},  // an emoji before: four bytes, two units
      {"a\U0001F600b", 2, 4, {{1, 6}}},     // a start inside the pair takes the emoji
      {"abc", 1, 99, {{1, 3}}},             // past the end: to the end
      {"abc", -5, 2, {{0, 2}}},
      {"abc", 3, 1, {}},
      {"", 0, 4, {}},
  };
  for (const Case& c : cases) {
    runs = [&] { return std::vector<StyledRun>{{c.from, c.to, boldLook()}}; };
    show(c.text);
    EXPECT_EQ(rangesOf(state().shownParagraph(), PANGO_ATTR_WEIGHT), c.bytes) << c.text << " " << c.from;
  }
  // No provider: nothing of its own.
  runs = nullptr;
  show("hello");
  EXPECT_TRUE(rangesOf(state().shownParagraph(), PANGO_ATTR_WEIGHT).empty());
}

TEST_F(EditableTextTest, StyledRunsFollowTheTextAndCaretsComeFromTheStyledLayout) {
  // The whole text in a monospace face, asked again after each change.
  runs = [&] {
    TextLook mono;
    mono.family = "DejaVu Sans Mono";
    return std::vector<StyledRun>{{0, controller.toUtf16(static_cast<int>(controller.text().size())), mono}};
  };
  show("mmmm iiii");
  node.requestFocus();
  h.pump();
  EXPECT_EQ(rangesOf(state().shownParagraph(), PANGO_ATTR_FAMILY),
            (std::vector<std::pair<int, int>>{{0, 9}}));
  h.typeText("ii");
  EXPECT_EQ(rangesOf(state().shownParagraph(), PANGO_ATTR_FAMILY),
            (std::vector<std::pair<int, int>>{{0, 11}}));

  controller.select(7, 7);
  h.pump();
  const Paragraph* shown = state().shownParagraph();
  ASSERT_NE(shown, nullptr);
  Paragraph plain(controller.text(), TextStyle{});
  plain.layout(kInfinity);
  // The face changed the widths, and the field's caret is where its own layout puts it.
  EXPECT_GT(std::abs(shown->caretAt(7).left - plain.caretAt(7).left), 1.0);
  auto g = state().selectionGeometry();
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->start.x, shown->caretAt(7).left);
  // A click between two drawn characters lands between them.
  Rect a = shown->caretAt(3);
  h.tap(Offset{a.left, a.center().y} + kAt);
  EXPECT_EQ(controller.cursor(), 3);
}

TEST_F(EditableTextTest, PreeditInsideAStyledRunStaysPlainAndUnderlined) {
  runs = [] {
    TextLook look = boldLook();
    look.color = Color{1, 0, 0, 0.4};
    return std::vector<StyledRun>{{1, 5, look}};
  };
  show("abcdef");
  node.requestFocus();
  controller.select(3, 3);
  h.pump();
  state().setPreedit("xy", 2);
  h.pump();
  const Paragraph* shown = state().shownParagraph();
  // "abc" "xy" "def": the run is split around the composing text and moved past it.
  EXPECT_EQ(rangesOf(shown, PANGO_ATTR_UNDERLINE), (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_EQ(rangesOf(shown, PANGO_ATTR_WEIGHT), (std::vector<std::pair<int, int>>{{1, 3}, {5, 7}}));
  EXPECT_EQ(rangesOf(shown, PANGO_ATTR_FOREGROUND), (std::vector<std::pair<int, int>>{{1, 3}, {5, 7}}));
  state().commitText("xy");
  h.pump();
  EXPECT_EQ(controller.text(), "abcxydef");
  EXPECT_TRUE(rangesOf(state().shownParagraph(), PANGO_ATTR_UNDERLINE).empty());
}

TEST(TextEditingControllerTest, OffsetsConvertToAndFromUtf16) {
  TextEditingController c("a\xc3\xa9\xf0\x9f\x98\x80" "b");  // a, e acute (2 bytes), an emoji (4 bytes, 2 units), b
  std::vector<std::pair<int, int>> bytesToUnits = {{0, 0}, {1, 1}, {3, 2}, {7, 4}, {8, 5}, {99, 5}};
  for (auto [bytes, units] : bytesToUnits) EXPECT_EQ(c.toUtf16(bytes), units) << bytes;
  std::vector<std::pair<int, int>> unitsToBytes = {{0, 0}, {2, 3}, {3, 3}, {4, 7}, {5, 8}, {9, 8}};
  for (auto [units, bytes] : unitsToBytes) EXPECT_EQ(c.fromUtf16(units), bytes) << units;
}

}  // namespace
}  // namespace engine::ui
