#include <gtest/gtest.h>

#include "engine/ui/focus.h"
#include "engine/ui/harness.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/tests/example_tree.h"
#include "engine/ui/editable_text.h"

namespace engine::ui {
namespace {

using namespace testing;

class GestureTest : public ::testing::Test {
 protected:
  Child box(const std::string& key, GestureCallbacks g, Child child = nullptr) {
    return keyed(Key(key), make<GestureDetector>(std::move(g), make<ColoredBox>(Color{}, child), HitBehavior::opaque));
  }
  Harness h{{200, 200}};
  std::vector<std::string> log;
};

TEST_F(GestureTest, TapAloneFiresAtOnceButWaitsForADoubleTapRival) {
  GestureCallbacks g;
  g.onTap = [&] { log.push_back("tap"); };
  h.pump(box("b", g));
  h.tap({50, 50});
  EXPECT_EQ(log, std::vector<std::string>{"tap"});

  log.clear();
  g.onDoubleTap = [&] { log.push_back("double"); };
  h.pump(box("b", g));
  h.tap({50, 50});
  EXPECT_TRUE(log.empty());  // a second tap may still come
  h.advance(ms(350));
  EXPECT_EQ(log, std::vector<std::string>{"tap"});

  log.clear();
  h.tap({50, 50});
  h.advance(ms(100));
  h.tap({52, 50});
  EXPECT_EQ(log, std::vector<std::string>{"double"});
  h.advance(ms(400));
  EXPECT_EQ(log, std::vector<std::string>{"double"});
}

TEST_F(GestureTest, DragBeatsTapOnceThePointerMoves) {
  GestureCallbacks g;
  g.onTap = [&] { log.push_back("tap"); };
  g.onTapCancel = [&] { log.push_back("cancel"); };
  Offset moved;
  g.onDragStart = [&](const TapDetails&) { log.push_back("start"); };
  g.onDragUpdate = [&](const DragUpdate& u) { moved = moved + u.delta; };
  g.onDragEnd = [&](Offset) { log.push_back("end"); };
  h.pump(box("b", g));
  h.drag({50, 50}, {30, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "start", "end"}));
  EXPECT_NEAR(moved.x, 30, 1e-9);
  EXPECT_NEAR(moved.y, 10, 1e-9);

  // Without movement the tap wins and no drag starts.
  log.clear();
  h.tap({50, 50});
  EXPECT_EQ(log, std::vector<std::string>{"tap"});
}

TEST_F(GestureTest, LongPressWinsAfterItsTimeAndTapBefore) {
  GestureCallbacks g;
  g.onTap = [&] { log.push_back("tap"); };
  g.onTapCancel = [&] { log.push_back("cancel"); };
  g.onLongPress = [&](const TapDetails&) { log.push_back("long"); };
  h.pump(box("b", g));
  h.longPress({50, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "long"}));
  log.clear();
  h.tap({50, 50});
  EXPECT_EQ(log, std::vector<std::string>{"tap"});
}

TEST_F(GestureTest, InnermostTapWinsAndSecondaryTapIsSeparate) {
  GestureCallbacks outer, inner;
  outer.onTap = [&] { log.push_back("outer"); };
  outer.onSecondaryTap = [&] { log.push_back("outer menu"); };
  inner.onTap = [&] { log.push_back("inner"); };
  auto innerBox = make<Center>(make<SizedBox>(40.0, 40.0, box("inner", inner)));
  h.pump(box("outer", outer, innerBox));
  h.tap({100, 100});
  h.tap({10, 10});
  h.tap({100, 100}, kSecondaryButton);
  EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer", "outer menu"}));
}

TEST_F(GestureTest, TwoPointersScale) {
  GestureCallbacks g;
  double scale = 0;
  g.onScaleUpdate = [&](const ScaleUpdate& u) { scale = u.scale; };
  g.onScaleEnd = [&] { log.push_back("end"); };
  h.pump(box("b", g));
  int a = h.down({80, 100}), b = h.down({120, 100});
  for (int i = 1; i <= 10; ++i) {
    h.move(a, {80.0 - 2 * i, 100});
    h.move(b, {120.0 + 2 * i, 100});
  }
  h.up(a);
  h.up(b);
  EXPECT_NEAR(scale, 2.0, 1e-9);  // span 20 -> 40
  EXPECT_EQ(log, std::vector<std::string>{"end"});
}

TEST_F(GestureTest, HoverRegionsEnterLeaveAndSetTheCursor) {
  auto region = make<MouseRegion>(make<SizedBox>(50.0, 50.0));
  region->cursor = Cursor::click;
  region->onEnter = [&](const PointerEvent&) { log.push_back("enter"); };
  region->onExit = [&](const PointerEvent&) { log.push_back("exit"); };
  h.pump(make<Align>(Alignment::topLeft(), region));
  h.hover({10, 10});
  EXPECT_EQ(h.host().cursor, Cursor::click);
  h.hover({20, 10});
  h.hover({100, 100});
  EXPECT_EQ(h.host().cursor, Cursor::basic);
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
  // A region that moves under a still mouse is left after the next frame.
  h.hover({10, 10});
  h.pump(make<Align>(Alignment::bottomRight(), region));
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
}

// A focusable button as a pressable would be: Enter and Space activate it, held keys repeat.
Child button(const std::string& label, FocusNode& node, std::function<void()> onActivate) {
  return make<Shortcuts>(std::vector<std::pair<Activator, std::function<void()>>>{
                             {{keys::enter}, onActivate}, {{keys::space}, onActivate}},
                         make<Focus>(make<Text>(label), &node));
}

TEST(FocusTest, TabTraversesInTreeOrderAndKeysActivate) {
  FocusNode a("a"), b("b"), c("c"), skipped("skipped");
  skipped.skipTraversal = true;
  std::vector<std::string> log;
  Harness h({200, 200});
  h.pump(make<Column>(Children{button("A", a, [&] { log.push_back("A"); }), button("S", skipped, [] {}),
                               make<Row>(Children{button("B", b, [&] { log.push_back("B"); }), button("C", c, [&] { log.push_back("C"); })})}));
  h.key(keys::tab);
  EXPECT_TRUE(a.hasPrimaryFocus());
  h.key(keys::tab);
  EXPECT_TRUE(b.hasPrimaryFocus());
  h.key(keys::enter);
  h.key(keys::tab);
  h.key(keys::space);
  h.key(keys::tab);  // wraps around
  EXPECT_TRUE(a.hasPrimaryFocus());
  h.key(keys::tab, kShift);
  EXPECT_TRUE(c.hasPrimaryFocus());
  EXPECT_EQ(log, (std::vector<std::string>{"B", "C"}));
  // A held key repeats; each repeat activates again.
  h.root().dispatchKey(keys::enter, true, 0);
  h.root().dispatchKey(keys::enter, true, 0);
  h.root().dispatchKey(keys::enter, false, 0);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(h.root().keyboardHighlight());
}

TEST(FocusTest, EnclosingNodesSeeUnhandledKeysAndGlobalHandlersFirst) {
  FocusNode inner("inner"), outer("outer");
  std::vector<std::string> log;
  outer.onKey = [&](FocusNode&, const KeyEvent& e) {
    if (e.type != KeyType::down) return KeyResult::ignored;
    log.push_back("outer");
    return KeyResult::handled;
  };
  Harness h({100, 100});
  h.pump(make<Focus>(make<Focus>(make<Text>("x"), &inner), &outer));
  inner.requestFocus();
  EXPECT_TRUE(outer.hasFocus());
  EXPECT_FALSE(outer.hasPrimaryFocus());
  h.key(keys::escape);
  int id = h.root().focus().addGlobalKeyHandler([&](const KeyEvent& e) {
    if (e.type == KeyType::down) log.push_back("global");
    return e.key == keys::escape;
  });
  h.key(keys::escape);
  h.root().focus().removeGlobalKeyHandler(id);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "global"}));
  // Removing the focused subtree takes focus away.
  h.pump(make<Text>("gone"));
  EXPECT_EQ(h.root().focus().primaryFocus(), nullptr);
}

TEST(TextInputTest, TypingComposingAndEditingKeysReachTheField) {
  TextEditingController text("ab");
  FocusNode node("field");
  std::vector<std::string> changes;
  auto field = make<EditableText>(text, node);
  field->onChanged = [&](const std::string& t) { changes.push_back(t); };
  Harness h({300, 50});
  h.pump(make<Align>(Alignment::topLeft(), make<SizedBox>(200.0, 30.0, field)));
  EXPECT_EQ(h.host().textClient, nullptr);
  h.tap({150, 10});  // after the end: focus and caret at the end
  ASSERT_NE(h.host().textClient, nullptr);
  h.typeText("cd");
  EXPECT_EQ(text.text(), "abcd");
  h.host().textClient->setPreedit("e", 1);
  h.pump();
  EXPECT_EQ(text.text(), "abcd");  // preedit is shown, not committed
  h.typeText("é");
  EXPECT_EQ(text.text(), "abcdé");
  h.key(keys::backspace);
  h.key(keys::left);
  h.key(keys::left, kShift);
  h.key(keys::c, kControl);
  EXPECT_EQ(h.host().clipboard, "c");
  h.key(keys::end);
  h.key(keys::v, kControl);
  EXPECT_EQ(text.text(), "abcdc");
  EXPECT_EQ(changes.back(), "abcdc");
  node.unfocus();
  h.pump();
  EXPECT_EQ(h.host().textClient, nullptr);
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

TEST(TransformTest, HitsAndLocalPositionsFollowTheTransform) {
  Harness h({200, 200});
  Offset tappedAt{-1, -1};
  GestureCallbacks g;
  g.onTapUp = [&](const TapDetails& t) { tappedAt = t.localPosition; };
  // A 50 x 50 box drawn twice as large from the top-left corner.
  auto box = testing::make<GestureDetector>(g, testing::make<ColoredBox>(Color{0, 0, 1, 1}), HitBehavior::opaque);
  h.pump(testing::make<Align>(Alignment::topLeft(), testing::make<SizedBox>(50.0, 50.0,
      testing::make<Transform>(Matrix::scaling(2, 2), box, Alignment::topLeft()))));
  h.tap({40, 30});
  EXPECT_NEAR(tappedAt.x, 20, 1e-9);
  EXPECT_NEAR(tappedAt.y, 15, 1e-9);
  EXPECT_EQ(h.byType<GestureDetector>().rect(), (Rect{0, 0, 100, 100}));
  // Hits stay inside the boxes that lay the transform out, as they would for any child.
  tappedAt = {-1, -1};
  h.tap({80, 60});
  EXPECT_EQ(tappedAt, (Offset{-1, -1}));
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

TEST(FocusTest, TraversalStaysInsideTheFocusedScope) {
  FocusNode outside("outside"), first("first"), second("second");
  FocusScopeNode panel("panel");
  Harness h({200, 200});
  auto leaf = [](FocusNode& n) { return testing::make<Focus>(testing::make<Text>(n.debugLabel), &n); };
  h.pump(testing::make<Column>(Children{leaf(outside), testing::make<Focus>(testing::make<Column>(Children{leaf(first), leaf(second)}), &panel)}));
  second.requestFocus();
  EXPECT_TRUE(panel.hasFocus());
  h.key(keys::tab);
  EXPECT_TRUE(first.hasPrimaryFocus());
  h.key(keys::tab);
  EXPECT_TRUE(second.hasPrimaryFocus());
  // Focus moves out and back: the scope gives it to the node it had last.
  outside.requestFocus();
  panel.requestFocus();
  EXPECT_TRUE(second.hasPrimaryFocus());
}

}  // namespace
}  // namespace engine::ui
