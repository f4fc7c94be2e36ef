#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/focus.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// A pressable whose builder records every state it was drawn in.
struct Probe {
  std::vector<PressState> states;
  int taps = 0;
  int menus = 0;
  std::vector<bool> hooks;

  std::shared_ptr<VendrelPressable> make(bool withTap, bool withMenu) {
    auto p = std::make_shared<VendrelPressable>([this](ui::BuildContext&, const PressState& s) -> ui::Child {
      states.push_back(s);
      return std::make_shared<ui::SizedBox>(60.0, 30.0);
    });
    if (withTap) p->onTap = [this] { ++taps; };
    if (withMenu) p->onMenu = [this] { ++menus; };
    p->semanticLabel = "Go";
    return p;
  }
};

class PressableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pressHook() = [this](ui::BuildContext&, bool isLong) { probe.hooks.push_back(isLong); };
  }
  void TearDown() override { pressHook() = nullptr; }
  void pump(bool withTap, bool withMenu) {
    h.pump(themed(vendrel::make<ui::Center>(probe.make(withTap, withMenu))));
  }
  ui::Offset center() { return h.byType<VendrelPressable>().center(); }

  ui::FocusNode node{"mine"};  // outlives the tree that attaches it
  ui::Harness h{{200, 100}};
  Probe probe;
};

TEST_F(PressableTest, TapHoverAndMenuGesturesWhenEnabled) {
  pump(true, true);
  h.hover(center());
  h.pump();
  EXPECT_TRUE(probe.states.back().hovered);
  EXPECT_EQ(h.host().cursor, ui::Cursor::click);

  int id = h.down(center(), ui::PointerKind::mouse);
  h.pump();
  EXPECT_TRUE(probe.states.back().pressed);
  h.up(id, ui::PointerKind::mouse);
  h.pump();
  EXPECT_FALSE(probe.states.back().pressed);
  EXPECT_EQ(probe.taps, 1);

  h.longPress(center());
  h.tap(center(), ui::kSecondaryButton);
  EXPECT_EQ(probe.menus, 2);
  EXPECT_EQ(probe.taps, 1);
  EXPECT_EQ(probe.hooks, (std::vector<bool>{false, true, true}));
}

TEST_F(PressableTest, WithoutMenuActionLongAndSecondaryPressDoNothing) {
  pump(true, false);
  h.longPress(center());
  h.tap(center(), ui::kSecondaryButton);
  EXPECT_EQ(probe.menus, 0);
  // Only taps reach the hook (a long hold with no menu action ends as a plain tap).
  EXPECT_EQ(probe.hooks, std::vector<bool>(probe.taps, false));
}

TEST_F(PressableTest, DisabledPressableIgnoresEverything) {
  pump(false, true);
  h.hover(center());
  h.pump();
  EXPECT_EQ(h.host().cursor, ui::Cursor::basic);
  h.tap(center());
  h.longPress(center());
  h.tap(center(), ui::kSecondaryButton);
  h.key(ui::keys::tab);
  h.key(ui::keys::enter);
  h.key(ui::keys::space);
  EXPECT_EQ(probe.taps + probe.menus, 0);
  EXPECT_TRUE(probe.hooks.empty());
  EXPECT_EQ(h.root().focus().primaryFocus(), nullptr);
  for (const PressState& s : probe.states) EXPECT_EQ(s, (PressState{false, false, false, true}));
  const ui::SemanticsNode* node = h.root().semantics().findByLabel("Go");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->properties.enabled, std::optional<bool>(false));
}

TEST_F(PressableTest, KeyboardFocusShowsTheHighlightAndKeysActivate) {
  pump(true, false);
  h.key(ui::keys::tab);
  h.pump();
  EXPECT_TRUE(probe.states.back().focused);
  h.key(ui::keys::enter);
  EXPECT_EQ(probe.taps, 1);
  // A held Space repeats the activation for every repeat the keyboard sends.
  h.root().dispatchKey(ui::keys::space, true, 0);
  h.root().dispatchKey(ui::keys::space, true, 0);
  h.root().dispatchKey(ui::keys::space, true, 0);
  h.root().dispatchKey(ui::keys::space, false, 0);
  EXPECT_EQ(probe.taps, 4);
  // Enter with a modifier is not an activation.
  h.key(ui::keys::enter, ui::kControl);
  EXPECT_EQ(probe.taps, 4);
  EXPECT_EQ(probe.hooks.size(), 4u);
}

TEST_F(PressableTest, FocusGainedByPointerShowsNoHighlight) {
  auto p = probe.make(true, false);
  p->focusNode = &node;
  h.pump(themed(vendrel::make<ui::Center>(p)));
  node.requestFocus();
  h.tap(center());
  h.pump();
  EXPECT_TRUE(node.hasFocus());
  EXPECT_FALSE(probe.states.back().focused);
}

TEST_F(PressableTest, PressScaleShrinksUnlessMotionIsReduced) {
  for (bool reduced : {false, true}) {
    ui::Harness hh({200, 100});
    ui::MediaData media;
    media.size = {200, 100};
    media.reduceMotion = reduced;
    hh.root().setMedia(media);
    auto p = probe.make(true, false);
    p->pressScale = PressScale::chip;
    hh.pump(themed(vendrel::make<ui::Center>(p)));
    int id = hh.down(hh.byType<VendrelPressable>().center(), ui::PointerKind::mouse);
    hh.advance(ui::ms(400));
    double width = hh.byType<ui::SizedBox>().rect().width;
    EXPECT_NEAR(width, reduced ? 60 : 60 * 0.96, 1e-6) << reduced;
    hh.up(id, ui::PointerKind::mouse);
    hh.advance(ui::ms(400));
    EXPECT_NEAR(hh.byType<ui::SizedBox>().rect().width, 60, 1e-6);
  }
}

TEST(FocusRingTest, PillAroundTheChildWithoutRadius) {
  RingGeometry g = focusRingGeometry({44, 26}, std::nullopt, 2, 2);
  EXPECT_EQ(g.rect, (ui::Rect{-3, -3, 50, 32}));
  EXPECT_DOUBLE_EQ(g.radius, 16);
  RingGeometry r = focusRingGeometry({44, 26}, 6.0, -1, 2);
  EXPECT_EQ(r.rect, (ui::Rect{0, 0, 44, 26}));
  EXPECT_DOUBLE_EQ(r.radius, 6);
}

// A stateful child that counts its builds so a test can see whether its state survived.
class Keeper : public ui::StatefulComponent {
 public:
  std::unique_ptr<ui::StateBase> createState() const override;
};
class KeeperState : public ui::State<Keeper> {
 public:
  int value = 0;
  ui::Child build(ui::BuildContext&) override { return std::make_shared<ui::SizedBox>(44.0, 26.0); }
};
std::unique_ptr<ui::StateBase> Keeper::createState() const { return std::make_unique<KeeperState>(); }

TEST(FocusRingTest, TogglingTheRingKeepsTheChildState) {
  ui::Harness h({200, 100});
  auto tree = [](bool shown) {
    return themed(make<ui::Center>(make<VendrelFocusRing>(shown, std::nullopt, 2, 2, std::nullopt, make<Keeper>())));
  };
  h.pump(tree(false));
  h.byType<Keeper>().state<KeeperState>().value = 7;
  h.pump(tree(true));
  EXPECT_EQ(h.byType<Keeper>().state<KeeperState>().value, 7);
  h.pump(tree(false));
  EXPECT_EQ(h.byType<Keeper>().state<KeeperState>().value, 7);
}

// A pressable that moves to another parent with its global key keeps its state and does not run its tap.
TEST(PressableMoveTest, MovingAPressableDoesNotPressIt) {
  ui::Harness h{{300, 200}};
  int taps = 0;
  ui::GlobalKey key("moving");
  auto make = [&] {
    auto p = std::make_shared<VendrelPressable>([](ui::BuildContext&, const PressState&) -> ui::Child {
      return std::make_shared<ui::SizedBox>(40.0, 20.0);
    });
    p->onTap = [&] { ++taps; };
    return ui::keyed(key, p);
  };
  h.pump(themed(std::make_shared<ui::Column>(ui::Children{make(), std::make_shared<ui::SizedBox>(10.0, 10.0)})));
  h.pump(themed(std::make_shared<ui::Row>(ui::Children{std::make_shared<ui::SizedBox>(10.0, 10.0),
                                                       std::make_shared<ui::Padding>(ui::EdgeInsets::all(4), make())})));
  EXPECT_EQ(taps, 0);
}

}  // namespace
}  // namespace vendrel
