#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/editable_text.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_input.h"

// A screen hands the input a focus node it owns. The screen, the input and the whole tree may go in any
// order while the node has focus, and the screen may swap its node for a new one.
namespace vendrel {
namespace {

using namespace vendrel::testing;

class Screen : public ui::StatefulComponent {
 public:
  explicit Screen(int variant = 0) : variant(variant) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  int variant;  // keys the input: a new variant is a new input around the same node
};

class ScreenState : public ui::State<Screen> {
 public:
  ui::FocusNode& node() { return *node_; }
  void renew() {
    node_ = std::make_unique<ui::FocusNode>("screen input");
    setState();
  }
  ui::Child build(ui::BuildContext&) override {
    auto input = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::text);
    input->focusNode = node_.get();
    input->onBlur = [this] { ++blurs; };
    auto search = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::search);
    search->focusNode = &member_;
    return make<ui::Column>(ui::Children{ui::keyed(ui::Key("input " + std::to_string(component().variant)),
                                                   make<ui::SizedBox>(240.0, std::nullopt, input)),
                                         make<ui::SizedBox>(240.0, std::nullopt, search)});
  }
  ui::FocusNode& member() { return member_; }
  int blurs = 0;

 private:
  std::unique_ptr<ui::FocusNode> node_ = std::make_unique<ui::FocusNode>("screen input");
  ui::FocusNode member_{"screen search"};
};

std::unique_ptr<ui::StateBase> Screen::createState() const {
  return std::make_unique<ScreenState>();
}

class InputFocusOwnerTest : public ::testing::Test {
 protected:
  void show(int variant = 0) {
    h->pump(themed(make<ui::Align>(ui::Alignment::topLeft(), make<Screen>(variant))));
  }
  ScreenState& screen() { return h->byType<Screen>().state<ScreenState>(); }
  std::string shownText(int index) {
    auto& e = *h->byType<ui::EditableText>().elements.at(index);
    return static_cast<const ui::EditableText&>(e.component()).controller->text();
  }
  void focusAndType(ui::FocusNode& node, const std::string& text) {
    node.requestFocus();
    h->settle();
    h->typeText(text);
    h->settle();
    ASSERT_TRUE(node.hasPrimaryFocus());
  }
  std::unique_ptr<ui::Harness> h = std::make_unique<ui::Harness>(ui::Size{400, 200});
};

TEST_F(InputFocusOwnerTest, FocusedInputsGoWithTheTreeInAnyWay) {
  enum class Teardown { dropHarness, replaceTree, replaceTreeThenDrop };
  for (Teardown way : {Teardown::dropHarness, Teardown::replaceTree, Teardown::replaceTreeThenDrop}) {
    for (bool member : {false, true}) {
      SCOPED_TRACE(static_cast<int>(way) * 2 + member);
      h = std::make_unique<ui::Harness>(ui::Size{400, 200});
      show();
      focusAndType(member ? screen().member() : screen().node(), "hi");
      if (way != Teardown::dropHarness) {
        h->pump(themed(make<ui::Text>("elsewhere")));
        h->settle();
        EXPECT_EQ(h->root().focus().primaryFocus(), nullptr);
        EXPECT_EQ(h->host().textClient, nullptr);
        h->key(ui::keys::tab);
      }
      if (way != Teardown::replaceTree) h.reset();
    }
  }
}

TEST_F(InputFocusOwnerTest, ScreenRenewsTheNodeOfTheFocusedInput) {
  show();
  focusAndType(screen().node(), "a");
  screen().renew();
  h->settle();
  EXPECT_EQ(h->root().focus().primaryFocus(), nullptr);
  EXPECT_EQ(screen().blurs, 1);
  // The input works on with the new node and keeps its text.
  h->key(ui::keys::tab);
  EXPECT_TRUE(screen().node().hasPrimaryFocus());
  h->typeText("b");
  h->settle();
  EXPECT_EQ(shownText(0), "ab");
  h->key(ui::keys::tab);
  EXPECT_TRUE(screen().member().hasPrimaryFocus());
  h.reset();
}

TEST_F(InputFocusOwnerTest, InputRemadeAroundTheFocusedNodeThenTheNodeGoes) {
  show(0);
  focusAndType(screen().node(), "x");
  show(1);
  screen().node().requestFocus();
  h->settle();
  EXPECT_TRUE(screen().node().hasPrimaryFocus());
  screen().renew();
  h->settle();
  h->key(ui::keys::tab);
  EXPECT_TRUE(screen().node().hasPrimaryFocus());
  h->key(ui::keys::tab);
  EXPECT_TRUE(screen().member().hasPrimaryFocus());
  h->key(ui::keys::tab);
  EXPECT_TRUE(screen().node().hasPrimaryFocus());
  h.reset();
}

TEST(InputFocusOwnerOrderTest, NodeGoesBeforeTheInputAndTheInputBeforeTheNode) {
  for (bool nodeFirst : {true, false}) {
    SCOPED_TRACE(nodeFirst);
    auto node = std::make_unique<ui::FocusNode>("borrowed");
    auto h = std::make_unique<ui::Harness>(ui::Size{400, 200});
    auto input = make<VendrelInput>(VendrelFieldSize::md, VendrelInputType::text);
    input->focusNode = node.get();
    h->pump(
        themed(make<ui::Align>(ui::Alignment::topLeft(), make<ui::SizedBox>(240.0, std::nullopt, input))));
    node->requestFocus();
    h->settle();
    h->typeText("q");
    if (nodeFirst) {
      node.reset();
      EXPECT_EQ(h->root().focus().primaryFocus(), nullptr);
      // Still shown with the stale node until its owner builds again: frames, taps and keys go on.
      h->settle();
      h->tap(h->byType<ui::EditableText>());
      h->typeText("r");
      h->key(ui::keys::tab);
      h->settle();
    } else {
      h.reset();
      EXPECT_FALSE(node->attached());
      node->requestFocus();
    }
  }
}

}  // namespace
}  // namespace vendrel
