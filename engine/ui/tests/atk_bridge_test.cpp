#include <gtest/gtest.h>

#include "engine/ui/atk_bridge.h"
#include "engine/ui/harness.h"
#include "engine/ui/tests/example_tree.h"

namespace engine::ui {
namespace {

using namespace testing;

TEST(AtkBridgeTest, MirrorsRolesNamesStatesAndActions) {
  Harness h({200, 100});
  int taps = 0;
  bool on = false;
  auto tree = [&] {
    SemanticsProperties p;
    p.role = SemanticsRole::toggle;
    p.label = "Wi-Fi";
    p.toggled = on;
    p.onTap = [&] { ++taps; };
    return make<Column>(Children{make<Semantics>(p, make<SizedBox>(100.0, 20.0)), make<Text>("Networks")});
  };
  h.pump(make<Swap>(tree));
  AtkBridge bridge([&](int id, SemanticsAction a) { return h.root().semantics().perform(id, a); });
  bridge.update(h.root().semantics().root());

  AtkObject* root = bridge.root();
  ASSERT_EQ(atk_object_get_n_accessible_children(root), 2);
  AtkObject* toggle = atk_object_ref_accessible_child(root, 0);
  EXPECT_STREQ(atk_object_get_name(toggle), "Wi-Fi");
  EXPECT_EQ(atk_object_get_role(toggle), ATK_ROLE_TOGGLE_BUTTON);
  AtkStateSet* states = atk_object_ref_state_set(toggle);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_CHECKABLE));
  EXPECT_FALSE(atk_state_set_contains_state(states, ATK_STATE_CHECKED));
  g_object_unref(states);
  ASSERT_EQ(atk_action_get_n_actions(ATK_ACTION(toggle)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(toggle), 0), "click");
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(toggle), 0));
  EXPECT_EQ(taps, 1);
  gint x, y, w, hh;
  atk_component_get_extents(ATK_COMPONENT(toggle), &x, &y, &w, &hh, ATK_XY_WINDOW);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(hh, 20);

  // After a change the same object carries the new state.
  on = true;
  h.byType<Swap>().state<SwapState>().setState();
  h.pump();
  bridge.update(h.root().semantics().root());
  AtkObject* again = atk_object_ref_accessible_child(root, 0);
  EXPECT_EQ(again, toggle);
  states = atk_object_ref_state_set(again);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_CHECKED));
  g_object_unref(states);
  AtkObject* label = atk_object_ref_accessible_child(root, 1);
  EXPECT_STREQ(atk_object_get_name(label), "Networks");
  EXPECT_EQ(atk_object_get_role(label), ATK_ROLE_LABEL);
  g_object_unref(label);
  g_object_unref(again);
  g_object_unref(toggle);
}

}  // namespace
}  // namespace engine::ui
