#include <gtest/gtest.h>

#include "engine/ui/atk_bridge.h"
#include "engine/ui/harness.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/tap_region.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

Child button(const std::string& label) {
  SemanticsProperties p;
  p.role = SemanticsRole::button;
  p.label = label;
  p.onTap = [] {};
  return make<Semantics>(p, make<SizedBox>(60.0, 20.0));
}

Child dialog(const std::string& label, Child body) {
  SemanticsProperties p;
  p.role = SemanticsRole::dialog;
  p.label = label;
  p.container = true;
  return make<Semantics>(p, std::move(body));
}

// A page with a modal layer on it (or two, the later one above), and a toast painted above them all.
struct ModalPage {
  int modals = 0;
  Child build() const {
    Children layers{make<Column>(Children{make<Text>("Inbox"), button("Send")})};
    if (modals >= 1)
      layers.push_back(make<BlockSemantics>(dialog("Settings", make<Column>(Children{button("Close")}))));
    if (modals >= 2) layers.push_back(make<BlockSemantics>(dialog("Command palette", button("Open chat"))));
    layers.push_back(make<Text>("Saved"));
    return make<Stack>(layers);
  }
};

TEST(ModalSemantics, AModalLayerHidesWhatLiesBehindIt) {
  struct Case {
    int modals;
    std::vector<std::string> readable, hidden;
  } cases[] = {
      {0, {"Inbox", "Send", "Saved"}, {"Settings"}},
      {1, {"Settings", "Close", "Saved"}, {"Inbox", "Send"}},
      // Only the top modal is reachable: the one under it is behind it too.
      {2, {"Command palette", "Open chat", "Saved"}, {"Inbox", "Send", "Settings", "Close"}},
  };
  for (const Case& c : cases) {
    Harness h({300, 200});
    ModalPage page{c.modals};
    h.pump(page.build());
    for (auto& label : c.readable)
      EXPECT_TRUE(h.root().semantics().findByLabel(label)) << c.modals << " " << label;
    for (auto& label : c.hidden)
      EXPECT_FALSE(h.root().semantics().findByLabel(label)) << c.modals << " " << label;
  }
}

TEST(ModalSemantics, ABlockerThatDoesNotBlockHidesNothing) {
  Harness h({300, 200});
  h.pump(make<Stack>(Children{make<Text>("Inbox"), make<BlockSemantics>(make<Text>("Menu"), false)}));
  EXPECT_TRUE(h.root().semantics().findByLabel("Inbox"));
  EXPECT_TRUE(h.root().semantics().findByLabel("Menu"));
}

int childCount(AtkObject* o) {
  return atk_object_get_n_accessible_children(o);
}

std::string childName(AtkObject* o, int i) {
  AtkObject* c = atk_object_ref_accessible_child(o, i);
  std::string name = c && atk_object_get_name(c) ? atk_object_get_name(c) : "";
  if (c) g_object_unref(c);
  return name;
}

// A screen reader walking the ATK tree meets only the modal while it is open, and the page again after.
TEST(ModalSemantics, TheAtkTreeFollowsAModalOpeningAndClosing) {
  Harness h({300, 200});
  ModalPage page;
  h.pump(make<Swap>([&] { return page.build(); }));
  AtkBridge bridge([&](int id, SemanticsAction a) { return h.root().semantics().perform(id, a); });
  auto sync = [&] {
    h.byType<Swap>().state<SwapState>().setState();
    h.pump();
    bridge.update(h.root().semantics().root());
  };
  bridge.update(h.root().semantics().root());
  ASSERT_EQ(childCount(bridge.root()), 3);
  EXPECT_EQ(childName(bridge.root(), 0), "Inbox");

  page.modals = 1;
  sync();
  ASSERT_EQ(childCount(bridge.root()), 2);
  EXPECT_EQ(childName(bridge.root(), 0), "Settings");
  EXPECT_EQ(childName(bridge.root(), 1), "Saved");

  page.modals = 0;
  sync();
  ASSERT_EQ(childCount(bridge.root()), 3);
  EXPECT_EQ(childName(bridge.root(), 0), "Inbox");
  EXPECT_EQ(childName(bridge.root(), 1), "Send");
}

// Three regions side by side: a field and its toolbar share a group, a menu stands alone; a cover over
// the right half takes every press there.
struct Regions {
  std::vector<std::string> log;
  bool fieldEnabled = true;
  Child region(const std::string& name, const std::string& group, bool enabled = true) {
    auto r = make<TapRegion>(make<SizedBox>(50.0, 50.0));
    r->group = group;
    r->enabled = enabled;
    r->onTapOutside = [this, name](const PointerEvent&) { log.push_back(name + " out"); };
    r->onTapInside = [this, name](const PointerEvent&) { log.push_back(name + " in"); };
    return r;
  }
  Child build() {
    auto row = make<Row>(Children{region("field", TapRegion::kEditableText, fieldEnabled),
                                  make<SizedBox>(50.0, 50.0), region("toolbar", TapRegion::kEditableText),
                                  region("menu", "")});
    auto cover = make<Listener>(make<SizedBox>(100.0, 200.0));
    cover->behavior = HitBehavior::opaque;
    auto placed = make<Positioned>(cover);
    placed->left = 300.0;
    placed->top = 0.0;
    return make<Stack>(Children{make<Align>(Alignment::topLeft(), row), placed});
  }
};

TEST(TapRegionTest, PressesInsideAnyMemberOfAGroupAreInsideAllOfIt) {
  struct Case {
    Offset at;
    std::vector<std::string> expect;
  } cases[] = {
      {{25, 25}, {"field in", "toolbar in", "menu out"}},
      {{125, 25}, {"field in", "toolbar in", "menu out"}},
      {{175, 25}, {"field out", "toolbar out", "menu in"}},
      {{75, 25}, {"field out", "toolbar out", "menu out"}},
      {{350, 100}, {"field out", "toolbar out", "menu out"}},
  };
  for (const Case& c : cases) {
    Harness h({400, 200});
    Regions regions;
    h.pump(regions.build());
    h.tap(c.at);
    EXPECT_EQ(regions.log, c.expect) << c.at.x;
  }
}

TEST(TapRegionTest, ACoveredOrDisabledRegionIsNotPressed) {
  Harness h({400, 200});
  Regions regions;
  regions.fieldEnabled = false;
  h.pump(regions.build());
  h.tap({25, 25});
  // The disabled field neither hears the press nor makes its group count as pressed.
  EXPECT_EQ(regions.log, (std::vector<std::string>{"toolbar out", "menu out"}));
}

TEST(TapRegionTest, OnlyPressesCountAndRegionsLeaveWithTheirTree) {
  Harness h({400, 200});
  Regions regions;
  h.pump(regions.build());
  h.hover({25, 25});
  h.scroll({25, 25}, 10);
  EXPECT_TRUE(regions.log.empty());
  h.pump(make<SizedBox>(10.0, 10.0));
  h.tap({25, 25});
  EXPECT_TRUE(regions.log.empty());
}

// A press that comes while the tree waits to be rebuilt: hit testing rebuilds it first, and every
// region comes back new.
TEST(TapRegionTest, APressOnATreeWaitingForABuildJudgesTheRebuiltRegions) {
  Harness h({400, 200});
  Regions regions;
  h.pump(make<Swap>([&] { return make<Align>(Alignment::topLeft(), regions.region("menu", "")); }));
  h.byType<Swap>().state<SwapState>().setState();
  h.tap({25, 25});
  h.byType<Swap>().state<SwapState>().setState();
  h.tap({175, 25});
  EXPECT_EQ(regions.log, (std::vector<std::string>{"menu in", "menu out"}));
}

}  // namespace
}  // namespace engine::ui
