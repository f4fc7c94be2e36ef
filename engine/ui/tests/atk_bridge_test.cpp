#include "engine/ui/atk_bridge.h"

#include <gtest/gtest.h>

#include "engine/ui/editable_text.h"
#include "engine/ui/harness.h"
#include "engine/ui/tests/atk_event_log.h"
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

// Screen readers and GUI tests read a label's words through AtkText; controls are not text.
TEST(AtkBridgeTest, LabelsAreReadAsText) {
  Harness h({300, 100});
  SemanticsProperties send;
  send.role = SemanticsRole::button;
  send.label = "Send";
  send.onTap = [] {};
  h.pump(make<Column>(Children{make<Text>("Grüße an alle\nzweite Zeile"),
                               make<Semantics>(send, make<SizedBox>(40.0, 20.0))}));
  AtkBridge bridge([](int, SemanticsAction) { return false; });
  bridge.update(h.root().semantics().root());
  AtkObject* label = atk_object_ref_accessible_child(bridge.root(), 0);
  AtkObject* button = atk_object_ref_accessible_child(bridge.root(), 1);
  ASSERT_TRUE(ATK_IS_TEXT(label));
  EXPECT_FALSE(ATK_IS_TEXT(button));
  AtkText* text = ATK_TEXT(label);
  EXPECT_EQ(atk_text_get_character_count(text), 26);
  EXPECT_EQ(atk_text_get_character_at_offset(text, 3), gunichar(0xdf));  // ß, counted in characters
  struct Case {
    gint start, end;
    AtkTextGranularity granularity;
    gint offset;
    const char* expect;
    gint expectStart, expectEnd;
  } cases[] = {
      {0, -1, ATK_TEXT_GRANULARITY_CHAR, -1, "Grüße an alle\nzweite Zeile", 0, 0},
      {6, 8, ATK_TEXT_GRANULARITY_CHAR, -1, "an", 0, 0},
      {0, 0, ATK_TEXT_GRANULARITY_CHAR, 2, "ü", 2, 3},
      {0, 0, ATK_TEXT_GRANULARITY_WORD, 7, "an ", 6, 9},
      {0, 0, ATK_TEXT_GRANULARITY_LINE, 2, "Grüße an alle\n", 0, 14},
      {0, 0, ATK_TEXT_GRANULARITY_LINE, 20, "zweite Zeile", 14, 26},
  };
  for (const Case& c : cases) {
    gchar* got;
    gint start = 0, end = 0;
    if (c.offset < 0) {
      got = atk_text_get_text(text, c.start, c.end);
    } else {
      got = atk_text_get_string_at_offset(text, c.offset, c.granularity, &start, &end);
    }
    EXPECT_STREQ(got, c.expect);
    EXPECT_EQ(start, c.expectStart) << c.expect;
    EXPECT_EQ(end, c.expectEnd) << c.expect;
    g_free(got);
  }
  g_object_unref(button);
  g_object_unref(label);
}

// A live region tells a screen reader when it appears and when its words change; everything in it says
// how politely.
TEST(AtkBridgeTest, LiveRegionsAnnounceWhatAppearsAndChanges) {
  Harness h({300, 100});
  std::optional<std::string> message;
  LiveRegion politeness = LiveRegion::polite;
  auto tree = [&]() -> Child {
    if (!message) return make<SizedBox>(10.0, 10.0);
    SemanticsProperties live;
    live.container = true;
    live.liveRegion = politeness;
    return make<Semantics>(live, make<Column>(Children{make<Text>(*message)}));
  };
  h.pump(make<Swap>(tree));
  AtkBridge bridge([](int, SemanticsAction) { return false; });
  bridge.update(h.root().semantics().root());
  auto change = [&] {
    h.byType<Swap>().state<SwapState>().setState();
    h.pump();
    bridge.update(h.root().semantics().root());
  };

  AtkEventLog log;
  message = "Message sent";
  change();
  const AtkEvent* added = nullptr;
  for (const AtkEvent& e : log.events)
    if (e.signal == "children-changed::add" && e.source == bridge.root()) added = &e;
  ASSERT_NE(added, nullptr);
  AtkObject* region = added->child;
  EXPECT_EQ(attributesOf(region),
            (std::map<std::string, std::string>{
                {"live", "polite"}, {"container-live", "polite"}, {"container-relevant", "additions text"}}));
  EXPECT_EQ(textsBelow(region), "Message sent\n");
  AtkObject* label = atk_object_ref_accessible_child(region, 0);
  EXPECT_EQ(attributesOf(label).at("container-live"), "polite");
  EXPECT_EQ(attributesOf(label).count("live"), 0u);
  bool shown = false;
  for (const AtkEvent& e : log.events)
    shown |= e.signal == "state-change::showing" && e.source == region && e.on;
  EXPECT_TRUE(shown);

  // New words in the same region: the old are removed and the new inserted, in the label.
  log.events.clear();
  message = "Message sent twice";
  change();
  std::vector<std::string> said;
  for (const AtkEvent& e : log.events)
    if (e.source == label && e.signal.rfind("text-", 0) == 0) said.push_back(e.signal + " " + e.text);
  EXPECT_EQ(said, (std::vector<std::string>{"text-remove Message sent", "text-insert Message sent twice"}));
  AtkObject* same = atk_object_ref_accessible_child(bridge.root(), 0);
  EXPECT_EQ(same, region);
  g_object_unref(same);

  // Urgent words interrupt.
  politeness = LiveRegion::assertive;
  change();
  EXPECT_EQ(attributesOf(region).at("live"), "assertive");
  EXPECT_EQ(attributesOf(label).at("container-live"), "assertive");

  // Gone again: its parent says so.
  log.events.clear();
  message.reset();
  change();
  bool removed = false;
  for (const AtkEvent& e : log.events)
    removed |= e.signal == "children-changed::remove" && e.child == region;
  EXPECT_TRUE(removed);
  g_object_unref(label);
}

// Newer ATK hands words to the screen reader outright ("notification": the words and their politeness,
// 1 polite, 2 assertive); this ATK lacks the signal, so the test gives it one of that form.
TEST(AtkBridgeTest, WhereAtkHasNotificationsRegionsHandTheirWordsOver) {
  g_type_class_unref(g_type_class_ref(ATK_TYPE_OBJECT));
  guint id = g_signal_lookup("notification", ATK_TYPE_OBJECT);
  if (!id)
    id = g_signal_new("notification", ATK_TYPE_OBJECT, G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                      G_TYPE_NONE, 2, G_TYPE_STRING, G_TYPE_INT);
  std::vector<std::string> heard;
  gulong hook = g_signal_add_emission_hook(
      id, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        static_cast<std::vector<std::string>*>(data)->push_back(
            std::string(g_value_get_string(&values[1])) + " " + std::to_string(g_value_get_int(&values[2])));
        return TRUE;
      },
      &heard, nullptr);

  Harness h({300, 100});
  std::optional<std::string> message;
  LiveRegion politeness = LiveRegion::polite;
  auto tree = [&]() -> Child {
    if (!message) return make<SizedBox>(10.0, 10.0);
    SemanticsProperties live;
    live.container = true;
    live.liveRegion = politeness;
    SemanticsProperties close;
    close.role = SemanticsRole::button;
    close.label = "Dismiss";
    close.onTap = [] {};
    return make<Semantics>(
        live, make<Row>(Children{make<Text>(*message), make<Semantics>(close, make<SizedBox>(20.0, 20.0))}));
  };
  h.pump(make<Swap>(tree));
  AtkBridge bridge([](int, SemanticsAction) { return false; });
  auto change = [&] {
    h.byType<Swap>().state<SwapState>().setState();
    h.pump();
    bridge.update(h.root().semantics().root());
  };
  bridge.update(h.root().semantics().root());
  message = "Saved";
  change();
  message = "Saved again";
  change();
  change();  // nothing new: nothing said
  politeness = LiveRegion::assertive;
  message = "Not saved";
  change();
  g_signal_remove_emission_hook(id, hook);
  EXPECT_EQ(heard, (std::vector<std::string>{"Saved 1", "Saved again 1", "Not saved 2"}));
}

// An editable field gives a screen reader what it holds, where its caret is and what is selected, in
// characters, and tells each edit as the stretch removed and the stretch inserted.
TEST(AtkBridgeTest, EditableFieldsGiveTheirTextCaretAndSelection) {
  Harness h({300, 100});
  TextEditingController draft;
  FocusNode node("draft");
  SemanticsProperties field;
  field.role = SemanticsRole::textField;
  field.label = "Message";
  TextEditingController secret("pw");
  FocusNode secretNode("secret");
  auto hidden = make<EditableText>(secret, secretNode);
  hidden->obscureText = true;
  auto editor = make<EditableText>(draft, node);
  editor->maxLines = 4;
  // The composer's way: a field node around the editor; a bare editor is a field of its own.
  h.pump(make<Column>(Children{make<Semantics>(field, make<SizedBox>(200.0, 30.0, editor)),
                               make<SizedBox>(200.0, 30.0, hidden)}));
  AtkBridge bridge([](int, SemanticsAction) { return false; });
  auto sync = [&] {
    h.pump();
    bridge.update(h.root().semantics().root());
  };
  sync();
  ASSERT_EQ(atk_object_get_n_accessible_children(bridge.root()), 2);
  AtkObject* entry = atk_object_ref_accessible_child(bridge.root(), 0);
  AtkObject* password = atk_object_ref_accessible_child(bridge.root(), 1);
  ASSERT_TRUE(ATK_IS_TEXT(entry));
  EXPECT_EQ(atk_object_get_role(entry), ATK_ROLE_ENTRY);
  EXPECT_STREQ(atk_object_get_name(entry), "Message");
  AtkText* text = ATK_TEXT(entry);
  EXPECT_EQ(atk_text_get_character_count(text), 0);

  AtkEventLog log;
  node.requestFocus();
  h.typeText("Grüße");
  sync();
  gchar* got = atk_text_get_text(text, 0, -1);
  EXPECT_STREQ(got, "Grüße");
  g_free(got);
  EXPECT_EQ(atk_text_get_caret_offset(text), 5);
  EXPECT_EQ(atk_text_get_n_selections(text), 0);
  AtkStateSet* states = atk_object_ref_state_set(entry);
  for (AtkStateType s : {ATK_STATE_EDITABLE, ATK_STATE_MULTI_LINE, ATK_STATE_FOCUSED, ATK_STATE_FOCUSABLE})
    EXPECT_TRUE(atk_state_set_contains_state(states, s)) << atk_state_type_get_name(s);
  g_object_unref(states);

  // Each edit is told as it happened, on the same object; the caret follows.
  auto said = [&] {
    std::vector<std::string> out;
    for (const AtkEvent& e : log.events)
      if (e.source == entry && e.signal.rfind("text-", 0) == 0)
        out.push_back(e.signal + " " + std::to_string(e.at) + (e.text.empty() ? "" : " " + e.text));
    log.events.clear();
    return out;
  };
  said();
  // The controller counts bytes, a screen reader characters.
  draft.setValue("Grüße an alle", 15, 15);
  sync();
  EXPECT_EQ(said(), (std::vector<std::string>{"text-insert 5  an alle", "text-caret-moved 13"}));
  draft.setValue("Grüß dich, alle", 17, 17);
  sync();
  EXPECT_EQ(said(),
            (std::vector<std::string>{"text-remove 4 e an", "text-insert 4  dich,", "text-caret-moved 15"}));

  // A selection backwards: the caret is where it moved to, the selection runs low to high.
  draft.select(11, 6);
  sync();
  EXPECT_EQ(atk_text_get_caret_offset(text), 4);
  ASSERT_EQ(atk_text_get_n_selections(text), 1);
  gint start = -1, end = -1;
  got = atk_text_get_selection(text, 0, &start, &end);
  EXPECT_STREQ(got, " dich");
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 9);
  g_free(got);
  EXPECT_EQ(said(), (std::vector<std::string>{"text-caret-moved 4", "text-selection-changed -1"}));
  draft.select(6, 6);
  sync();
  EXPECT_EQ(atk_text_get_n_selections(text), 0);
  EXPECT_EQ(said(), (std::vector<std::string>{"text-selection-changed -1"}));

  // An obscured field gives one bullet a character and no value.
  ASSERT_TRUE(ATK_IS_TEXT(password));
  EXPECT_EQ(atk_object_get_role(password), ATK_ROLE_ENTRY);
  got = atk_text_get_text(ATK_TEXT(password), 0, -1);
  EXPECT_STREQ(got, "\u2022\u2022");
  g_free(got);
  const SemanticsNode* bare = h.root().semantics().root().find(
      [](const SemanticsNode& n) { return n.properties.editing && n.properties.editing->obscured; });
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->properties.value, "");
  g_object_unref(password);
  g_object_unref(entry);
}

}  // namespace
}  // namespace engine::ui
