#include "app/settings/services/keys.h"

#include <gtest/gtest.h>

#include "app/core/state/app_state.h"
#include "app/settings/lock/app_lock.h"
#include "app/settings/lock/tests/lock_test_support.h"
#include "app/settings/services/key_command_scope.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/focus.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"

namespace services {
namespace {

namespace ui = engine::ui;
using KC = KeyCommand;

ui::KeyEvent down(std::uint32_t keysym, int modifiers = 0) {
  return {ui::KeyType::down, keysym, modifiers, ""};
}

class KeysTest : public ::testing::Test {
 protected:
  // The shared instance must not keep a test's settings past the test.
  void TearDown() override {
    static core::AppState lasting;
    keys.start(lasting);
  }
  void start(const std::string& stored) {
    if (!stored.empty()) state.set("keys", stored);
    keys.start(state);
  }
  core::AppState state;
  Keys& keys = Keys::instance();
};

TEST_F(KeysTest, DefaultsWhenNothingIsStored) {
  for (const char* stored : {"", "{}", "not json", "[1]"}) {
    core::AppState fresh;
    if (*stored) fresh.set("keys", stored);
    keys.start(fresh);
    for (const auto& info : keyCommands()) {
      EXPECT_EQ(keys.of(info.command), Keys::defaultOf(info.command)) << info.name;
      EXPECT_FALSE(keys.changed(info.command));
    }
  }
  EXPECT_EQ(keyCommands().size(), 28u);
  EXPECT_EQ(keys.of(KC::nextChat)->label(), "Alt+Down");
  EXPECT_EQ(keys.of(KC::settings)->label(), "Ctrl+,");
  EXPECT_EQ(keys.of(KC::toggleSidebar)->label(), "Ctrl+\\");
  EXPECT_EQ(keys.of(KC::pushToTalk)->label(), "`");
  EXPECT_EQ((KeyBinding{'k', true, true, true}).label(), "Ctrl+Alt+Shift+K");
  EXPECT_EQ(KeyBinding::keyName(0x100000999), "?");
}

TEST_F(KeysTest, StoredChoicesAndTheOldPluginsName) {
  start(R"({"marketplace":{"k":53,"p":1},"search":{"k":"x"},"leaveCall":null})");
  EXPECT_EQ(keys.of(KC::plugins), (KeyBinding{'5', true}));
  EXPECT_FALSE(keys.changed(KC::plugins));  // the same as the default
  EXPECT_FALSE(keys.of(KC::search));
  EXPECT_TRUE(keys.changed(KC::search));
  EXPECT_FALSE(keys.of(KC::leaveCall));
  start(R"({"marketplace":{"k":54,"p":1},"plugins":{"k":55,"p":1}})");
  EXPECT_EQ(keys.of(KC::plugins), (KeyBinding{'7', true}));
}

TEST_F(KeysTest, ClashesMoveABindingAndResetGivesItBack) {
  start("");
  keys.set(KC::messages, KeyBinding{'f', true});
  EXPECT_FALSE(keys.of(KC::search));
  EXPECT_EQ(keys.usedBy(KeyBinding{'f', true}, KC::search), KC::messages);
  keys.reset(KC::search);
  EXPECT_EQ(keys.of(KC::search), (KeyBinding{'f', true}));
  EXPECT_FALSE(keys.of(KC::messages));
  const auto stored = base::parseJson(state.choice("keys", ""));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (base::Json{{"messages", nullptr}}));
  keys.resetAll();
  EXPECT_EQ(state.choice("keys", ""), "{}");
  EXPECT_EQ(keys.of(KC::messages), (KeyBinding{'1', true}));
}

TEST_F(KeysTest, ReservedBindings) {
  const std::vector<std::pair<KeyBinding, std::optional<std::string>>> cases = {
      {{'c', true}, "Copy"},
      {{'z', true, true}, "Redo"},
      {{'c', true, false, true}, std::nullopt},
      {{'c', true, true}, std::nullopt},
      {{'y', true}, "Redo"},
      {{'c'}, std::nullopt}};
  for (const auto& [binding, reserved] : cases)
    EXPECT_EQ(Keys::reservedFor(binding), reserved) << binding.label();
}

TEST_F(KeysTest, MatchingAndTheTypingRule) {
  start("");
  EXPECT_EQ(keys.commandFor(down('`'), false), KC::pushToTalk);
  EXPECT_FALSE(keys.commandFor(down('`'), true));
  EXPECT_EQ(keys.commandFor(down('b', ui::kControl), true), KC::bold);
  EXPECT_FALSE(keys.commandFor(down('b', ui::kControl | ui::kMeta), false));
  EXPECT_EQ(keys.commandFor(down('B', ui::kControl | ui::kShift), false), KC::quote);
  EXPECT_EQ(keys.commandFor(down('e', ui::kControl | ui::kShift), false), KC::leaveCall);
  EXPECT_FALSE(keys.commandFor(down('o', ui::kControl | ui::kShift), false));  // the mini window never
  EXPECT_EQ(keys.commandFor(down(ui::keys::down, ui::kAlt), true), KC::nextChat);
  keys.set(KC::newChat, KeyBinding{KeyBinding::kEnter, true});
  EXPECT_EQ(keys.commandFor(down(ui::keys::kpEnter, ui::kControl), false), KC::newChat);
  // Recording: a modifier alone is nothing.
  EXPECT_FALSE(KeyBinding::pressed(down(0xffe1, ui::kShift)));
  EXPECT_EQ(KeyBinding::pressed(down('K', ui::kControl | ui::kShift)), (KeyBinding{'k', true, true}));
  EXPECT_EQ(KeyBinding::fromJson(KeyBinding{'k', true, true, false, true}.toJson()),
            (KeyBinding{'k', true, true, false, true}));
  EXPECT_FALSE(KeyBinding::fromJson(base::Json{{"k", 0x1234567890}}));
}

TEST_F(KeysTest, StepTo) {
  start("");
  EXPECT_EQ(Keys::stepTo(5, -1, 1), 0);
  EXPECT_EQ(Keys::stepTo(5, -1, -1), 4);
  EXPECT_EQ(Keys::stepTo(5, 4, 1), 4);
  EXPECT_EQ(Keys::stepTo(5, 0, -1), 0);
  EXPECT_FALSE(keys.pushToTalk());
}

TEST_F(KeysTest, TheScopeRunsCommandsButNotWhileLockedOrForAField) {
  start("");
  std::vector<KC> ran;
  ui::Harness h({400, 300});
  ui::FocusNode inside("inside");
  ui::TextEditingController text;
  ui::FocusNode fieldNode("field");
  auto field = std::make_shared<ui::EditableText>(text, fieldNode);
  h.pump(std::make_shared<KeyCommandScope>(
      [&ran](KC command) {
        ran.push_back(command);
        return command != KC::bold;  // nothing takes markup here: the key goes on
      },
      std::make_shared<ui::Column>(
          ui::Children{std::make_shared<ui::Focus>(std::make_shared<ui::Text>("x"), &inside), field})));
  inside.requestFocus();
  h.settle();
  h.key('1', ui::kControl);
  h.key('`');
  h.settle();
  EXPECT_EQ(ran, (std::vector<KC>{KC::messages, KC::pushToTalk}));
  // In a field the backquote is the field's; Ctrl+B still reaches the commands.
  fieldNode.requestFocus();
  h.settle();
  h.key('`', 0, "`");
  h.key('b', ui::kControl);
  h.settle();
  EXPECT_EQ(ran, (std::vector<KC>{KC::messages, KC::pushToTalk, KC::bold}));
  inside.requestFocus();
  h.settle();

  auto store = std::make_shared<settings::testing::MemoryLockStore>();
  base::FakeClock clock;
  auto lock = settings::testing::installLock(store, clock, settings::testing::cheapRecord("2468"));
  h.key('1', ui::kControl);
  EXPECT_EQ(ran.size(), 3u);
  settings::AppLock::setInstance(nullptr);
}

}  // namespace
}  // namespace services
