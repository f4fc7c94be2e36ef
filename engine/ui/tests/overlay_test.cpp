#include <gtest/gtest.h>

#include "engine/ui/drop_region.h"
#include "engine/ui/harness.h"
#include "engine/ui/navigator.h"
#include "engine/ui/overlay.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

TEST(OverlayTest, PortalShowsItsChildAboveEverythingInTheRootOverlay) {
  OverlayPortalController controller;
  Harness h({200, 200});
  auto panel = [](BuildContext&) -> Child { return make<Align>(Alignment::topLeft(), make<SizedBox>(50.0, 50.0, make<Text>("panel"))); };
  h.pump(make<Center>(make<OverlayPortal>(controller, panel, make<Text>("anchor"))));
  EXPECT_FALSE(h.byText("panel").found());
  controller.show();
  h.pump();
  EXPECT_TRUE(h.byText("panel").found());
  EXPECT_DOUBLE_EQ(h.byText("panel").rect().top, 0);  // placed by the overlay, not next to its anchor
  controller.hide();
  h.pump();
  EXPECT_FALSE(h.byText("panel").found());
  EXPECT_TRUE(h.byText("anchor").found());
}

TEST(NavigatorTest, PushPopKeepsPagesBelowAndGuardsRefusePops) {
  Harness h({200, 200});
  auto home = std::make_shared<PageRoute>([](BuildContext&) -> Child { return keyed(Key("home"), make<Counter>("home")); });
  h.pump(make<Navigator>(home));
  h.byKey(Key("home")).state<CounterState>().count = 3;
  auto& nav = *Navigator::maybeOf(h.byKey(Key("home")).first());

  bool canPop = false;
  std::vector<bool> attempts;
  auto page = std::make_shared<PageRoute>([&](BuildContext&) -> Child {
    return make<PopScope>(canPop, [&](bool did) { attempts.push_back(did); }, make<Text>("details"));
  });
  nav.push(page);
  h.pump();
  EXPECT_TRUE(h.byText("details").found());
  EXPECT_FALSE(h.byKey(Key("home")).found());  // built but hidden

  // The desktop's back action reaches the navigator, whose guard refuses.
  EXPECT_TRUE(h.root().backAction());
  h.pump();
  EXPECT_TRUE(h.byText("details").found());
  EXPECT_EQ(attempts, std::vector<bool>{false});

  // A newer back listener (an open popover) is asked first.
  int id = h.root().addBackListener([] { return true; });
  EXPECT_TRUE(h.root().backAction());
  EXPECT_EQ(attempts.size(), 1u);
  h.root().removeBackListener(id);

  canPop = true;
  nav.pop();
  h.pump();
  EXPECT_FALSE(h.byText("details").found());
  EXPECT_EQ(h.byKey(Key("home")).state<CounterState>().count, 3);
  EXPECT_FALSE(h.root().backAction());  // nothing left to pop
}

TEST(SemanticsTest, NodesCarryRolesLabelsStatesAndActions) {
  Harness h({200, 100});
  int taps = 0;
  SemanticsProperties toggle;
  toggle.role = SemanticsRole::toggle;
  toggle.label = "Wi-Fi";
  toggle.toggled = true;
  toggle.enabled = true;
  toggle.onTap = [&] { ++taps; };
  SemanticsProperties row;
  row.role = SemanticsRole::button;
  h.pump(make<Column>(Children{
      make<Semantics>(toggle, make<SizedBox>(100.0, 20.0)),
      make<MergeSemantics>(make<Semantics>(row, make<Row>(Children{make<Text>("Open"), make<Text>("file")}))),
      make<ExcludeSemantics>(make<Text>("hidden")),
  }));
  const SemanticsNode* wifi = h.root().semantics().findByLabel("Wi-Fi");
  ASSERT_NE(wifi, nullptr);
  EXPECT_EQ(wifi->properties.role, SemanticsRole::toggle);
  EXPECT_EQ(wifi->properties.toggled, std::optional<bool>(true));
  EXPECT_EQ(wifi->rect, (Rect{50, 0, 100, 20}));
  EXPECT_TRUE(h.root().semantics().perform(wifi->id, SemanticsAction::tap));
  EXPECT_EQ(taps, 1);
  const SemanticsNode* merged = h.root().semantics().findByLabel("Open\nfile");
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->properties.role, SemanticsRole::button);
  EXPECT_EQ(h.root().semantics().findByLabel("hidden"), nullptr);
}

TEST(DropTest, FilesDroppedOnARegionReachIt) {
  Harness h({200, 100});
  std::vector<std::string> got;
  std::vector<std::string> log;
  auto region = make<DropRegion>(make<SizedBox>(100.0, 100.0));
  region->onEnter = [&](Offset) { log.push_back("enter"); };
  region->onLeave = [&] { log.push_back("leave"); };
  region->onDrop = [&](const std::vector<std::string>& paths, Offset) { got = paths; };
  h.pump(make<Align>(Alignment::topLeft(), region));
  h.root().drops().over({10, 10});
  h.root().drops().over({150, 10});
  EXPECT_FALSE(h.root().drops().drop({150, 10}, {"/tmp/a"}));
  EXPECT_TRUE(h.root().drops().drop({10, 10}, {"/tmp/a", "/tmp/b"}));
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
}

}  // namespace
}  // namespace engine::ui
