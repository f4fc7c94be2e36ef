#include <gtest/gtest.h>

#include "engine/ui/editable_text.h"
#include "engine/ui/focus.h"
#include "engine/ui/harness.h"
#include "engine/ui/tests/example_tree.h"

// Focus nodes belong to whoever made them; the tree only borrows them. These tests take the owner and the
// tree away in every order while a node has focus: nothing may touch a node or a tree that is gone.
namespace engine::ui {
namespace {

using namespace testing;

// A screen whose state owns the node of its text field, as app screens do. `variant` keys the field, so a
// new variant makes a new field element around the same node.
class Screen : public StatefulComponent {
 public:
  explicit Screen(int variant = 0) : variant(variant) {}
  std::unique_ptr<StateBase> createState() const override;
  int variant;
};

class ScreenState : public State<Screen> {
 public:
  FocusNode& node() { return *node_; }
  void renew() {
    node_ = std::make_unique<FocusNode>("screen field");
    setState();
  }
  Child build(BuildContext&) override {
    auto field = make<EditableText>(text_, *node_);
    return make<Column>(Children{
        keyed(Key("field " + std::to_string(component().variant)), make<SizedBox>(200.0, 30.0, field)),
        make<Focus>(make<Text>("next"), &next)});
  }
  FocusNode next{"next"};

 private:
  TextEditingController text_;
  std::unique_ptr<FocusNode> node_ = std::make_unique<FocusNode>("screen field");
};

std::unique_ptr<StateBase> Screen::createState() const {
  return std::make_unique<ScreenState>();
}

class FocusOwnerTest : public ::testing::Test {
 protected:
  void show(int variant = 0) { h->pump(make<Align>(Alignment::topLeft(), make<Screen>(variant))); }
  ScreenState& screen() { return h->byType<Screen>().state<ScreenState>(); }
  const EditableText& field() {
    return static_cast<const EditableText&>(h->byType<EditableText>().first().component());
  }
  void focusAndType(const std::string& text) {
    screen().node().requestFocus();
    h->pump();
    h->typeText(text);
    ASSERT_TRUE(screen().node().hasPrimaryFocus());
    ASSERT_EQ(field().controller->text(), text);
  }

  std::unique_ptr<Harness> h = std::make_unique<Harness>(Size{300, 100});
};

TEST_F(FocusOwnerTest, FocusedFieldOfAStateGoesWithTheTreeInAnyWay) {
  enum class Teardown { dropHarness, replaceTree, replaceTreeThenDrop };
  for (Teardown way : {Teardown::dropHarness, Teardown::replaceTree, Teardown::replaceTreeThenDrop}) {
    SCOPED_TRACE(static_cast<int>(way));
    h = std::make_unique<Harness>(Size{300, 100});
    show();
    focusAndType("hi");
    if (way != Teardown::dropHarness) {
      h->pump(make<Text>("elsewhere"));
      h->settle();
      EXPECT_EQ(h->root().focus().primaryFocus(), nullptr);
      EXPECT_EQ(h->host().textClient, nullptr);
      h->key(keys::tab);
    }
    if (way != Teardown::replaceTree) h.reset();
  }
}

TEST_F(FocusOwnerTest, OwnerRenewsTheNodeWhileTheOldOneHasFocus) {
  show();
  focusAndType("a");
  screen().renew();
  EXPECT_EQ(h->root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(h->host().textClient, nullptr);
  h->pump();
  // The field now answers to the new node, and to nothing of the old one.
  EXPECT_EQ(field().focusNode, &screen().node());
  h->key(keys::tab);
  EXPECT_TRUE(screen().node().hasPrimaryFocus());
  h->typeText("b");
  EXPECT_EQ(field().controller->text(), "ab");
  h->key(keys::tab);
  EXPECT_TRUE(screen().next.hasPrimaryFocus());
  screen().renew();  // an unfocused node, renewed before any frame built with it
  h->key(keys::tab, kShift);
  h->pump();
  h->key(keys::tab);
  h.reset();
}

TEST_F(FocusOwnerTest, FieldRemadeAroundTheSameFocusedNodeThenTheNodeGoes) {
  show(0);
  focusAndType("x");
  // A new field element takes the node before the old one lets go of it.
  show(1);
  EXPECT_EQ(field().focusNode, &screen().node());
  h->typeText("y");  // reaches the new field, never the one let go
  EXPECT_EQ(field().controller->text(), "xy");
  screen().node().requestFocus();
  EXPECT_TRUE(screen().node().hasPrimaryFocus());
  screen().renew();
  h->pump();
  // Tab order holds only live nodes: the field's new one and the next button.
  auto order = h->root().focus().traversalOrder(h->root().focus().rootScope());
  EXPECT_EQ(order, (std::vector<FocusNode*>{&screen().node(), &screen().next}));
  h->key(keys::tab);
  h->key(keys::tab);
  EXPECT_TRUE(screen().next.hasPrimaryFocus());
  h.reset();
}

TEST(FocusOwnerOrderTest, NodeGoneBeforeTheFieldThatUsesIt) {
  TextEditingController text;
  Harness h({300, 100});
  auto node = std::make_unique<FocusNode>("borrowed");
  FocusNode other("other");
  auto tree = [&](FocusNode& n) {
    return make<Align>(Alignment::topLeft(),
                       make<Column>(Children{make<SizedBox>(200.0, 30.0, make<EditableText>(text, n)),
                                             make<Focus>(make<Text>("o"), &other)}));
  };
  h.pump(tree(*node));
  node->requestFocus();
  h.pump();
  h.typeText("q");
  FocusNode* stale = node.get();
  node.reset();
  EXPECT_EQ(h.root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(h.host().textClient, nullptr);
  // The field is still shown with the stale node until its owner rebuilds: frames, taps and keys go on.
  h.pump();
  h.tap(h.byType<EditableText>());
  h.typeText("r");
  h.key(keys::tab);
  h.key(keys::tab);
  // An owner that builds again with the pointer it forgot to clear gets a field that works on its own.
  h.pump(tree(*stale));
  h.tap(h.byType<EditableText>());
  h.key(keys::tab);
  // The owner builds again with a new node: the field answers to it.
  FocusNode later("later");
  h.pump(tree(later));
  h.advance(ms(400));  // a tap of its own, not the second of a double click
  h.tap(h.byType<EditableText>());
  EXPECT_TRUE(later.hasPrimaryFocus());
  h.typeText("s");
  EXPECT_EQ(text.text(), "qrs");
  h.pump(make<Text>("done"));
}

TEST(FocusOwnerOrderTest, TreeGoneBeforeTheNodesItUsed) {
  TextEditingController text;
  FocusNode node("outlives");
  FocusScopeNode scope("outlives too");
  auto h = std::make_unique<Harness>(Size{300, 100});
  h->pump(make<Focus>(make<SizedBox>(200.0, 30.0, make<EditableText>(text, node)), &scope));
  node.requestFocus();
  h->pump();
  h.reset();
  EXPECT_FALSE(node.attached());
  EXPECT_FALSE(node.hasFocus());
  EXPECT_FALSE(scope.attached());
  EXPECT_EQ(node.parent(), nullptr);
  EXPECT_EQ(node.textInput, nullptr);
  node.requestFocus();
  scope.requestFocus();
}

TEST(FocusOwnerOrderTest, ScopeForgetsANodeThatMovedOutAndWentAway) {
  FocusScopeNode panel("panel");
  auto moving = std::make_unique<FocusNode>("moving");
  FocusNode stay("stay");
  Harness h({200, 200});
  auto leaf = [](FocusNode& n) { return make<Focus>(make<Text>(n.debugLabel), &n); };
  h.pump(make<Column>(
      Children{keyed(Key("out"), make<SizedBox>(10.0, 10.0)),
               keyed(Key("panel"), make<Focus>(make<Column>(Children{leaf(stay), leaf(*moving)}), &panel))}));
  moving->requestFocus();
  EXPECT_EQ(panel.focusedChild(), moving.get());
  // The node moves out of the panel; its new place is built before the old one lets go.
  h.pump(
      make<Column>(Children{keyed(Key("out"), leaf(*moving)),
                            keyed(Key("panel"), make<Focus>(make<Column>(Children{leaf(stay)}), &panel))}));
  EXPECT_EQ(moving->parent(), &h.root().focus().rootScope());
  moving.reset();
  panel.requestFocus();
  EXPECT_EQ(h.root().focus().primaryFocus(), &panel);
  stay.requestFocus();
  EXPECT_EQ(panel.focusedChild(), &stay);
  auto order = h.root().focus().traversalOrder(h.root().focus().rootScope());
  EXPECT_EQ(order, (std::vector<FocusNode*>{&panel}));
}

}  // namespace
}  // namespace engine::ui
