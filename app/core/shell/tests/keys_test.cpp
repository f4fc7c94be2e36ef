#include "app/core/shell/keys.h"

#include <gtest/gtest.h>

#include "app/core/shell/quick_switch.h"
#include "app/core/state/app_state.h"

namespace core {
namespace {

namespace ui = engine::ui;

ui::KeyEvent press(std::uint32_t key, int modifiers = 0) {
  return {ui::KeyType::down, key, modifiers, {}};
}

// The shell reads the one shared table; each test starts it over settings of its own and leaves it on
// defaults.
class ShellKeys : public ::testing::Test {
 protected:
  void SetUp() override { keys.start(state); }
  void TearDown() override { keys.stop(); }
  AppState state;
  Keys& keys = Keys::instance();
};

TEST_F(ShellKeys, TwentyEightInOrderWithLabels) {
  ASSERT_EQ(keyCommands().size(), static_cast<size_t>(kKeyCommandCount));
  for (size_t i = 0; i < keyCommands().size(); ++i)
    EXPECT_EQ(static_cast<size_t>(keyCommands()[i].command), i);
  EXPECT_EQ(keys.of(KeyCommand::toggleMute)->label(), "Ctrl+Shift+M");
  EXPECT_EQ(keys.of(KeyCommand::nextChat)->label(), "Alt+Down");
  EXPECT_EQ(keys.of(KeyCommand::settings)->label(), "Ctrl+,");
  EXPECT_EQ(keys.of(KeyCommand::pushToTalk)->label(), "`");
}

TEST_F(ShellKeys, MatchingWhileTyping) {
  struct Case {
    ui::KeyEvent event;
    bool typing;
    std::optional<KeyCommand> expected;
  };
  const Case cases[] = {
      {press('b'), true, std::nullopt},
      {press('b', ui::kControl), true, KeyCommand::bold},
      {press('B', ui::kControl | ui::kShift), true, KeyCommand::quote},
      {press(0x60), true, std::nullopt},
      {press(0x60), false, KeyCommand::pushToTalk},
      {press('k', ui::kControl), false, KeyCommand::quickSwitch},
      {press(ui::keys::down, ui::kAlt), true, KeyCommand::nextChat},
      {press('1', ui::kControl), false, KeyCommand::messages},
      {press('O', ui::kControl | ui::kShift), false, std::nullopt},  // the mini window is never matched
      {press('w', ui::kControl | ui::kAlt), false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keys.commandFor(c.event, c.typing), c.expected) << c.event.key;
}

TEST_F(ShellKeys, OwnBindingsReplaceDefaultsAndReachTheSwitcher) {
  keys.set(KeyCommand::contacts, KeyBinding{'j', true});
  EXPECT_EQ(keys.commandFor(press('j', ui::kControl), false), KeyCommand::contacts);
  EXPECT_EQ(keys.commandFor(press('2', ui::kControl), false), std::nullopt);
  keys.set(KeyCommand::settings, std::nullopt);

  std::map<std::string, std::optional<std::string>> shortcuts;
  for (const auto& entry : switchCommands({}, {"contacts", "settings"}))
    shortcuts[entry.id] = entry.shortcut;
  EXPECT_EQ(shortcuts["go:contacts"], "Ctrl+J");
  EXPECT_EQ(shortcuts["go:settings"], std::nullopt);  // taken away: no hint
  EXPECT_EQ(shortcuts["go:messages"], "Ctrl+1");
}

TEST_F(ShellKeys, AStopGoesBackToTheDefaultsAndWritesNoMore) {
  keys.set(KeyCommand::contacts, KeyBinding{'j', true});
  keys.setPushToTalk(true);
  const std::string kept = state.choice("keys", "");
  keys.stop();
  EXPECT_EQ(keys.of(KeyCommand::contacts)->label(), "Ctrl+2");
  EXPECT_FALSE(keys.pushToTalk());
  keys.set(KeyCommand::contacts, KeyBinding{'k', true});
  keys.setPushToTalk(false);
  EXPECT_EQ(state.choice("keys", ""), kept);
  EXPECT_TRUE(state.flag("push_to_talk", false));
  keys.start(state);
  EXPECT_EQ(keys.of(KeyCommand::contacts)->label(), "Ctrl+J");
}

TEST(ShellKeySteps, StepTo) {
  EXPECT_EQ(Keys::stepTo(5, -1, 1), 0);
  EXPECT_EQ(Keys::stepTo(5, -1, -1), 4);
  EXPECT_EQ(Keys::stepTo(5, 4, 1), 4);
  EXPECT_EQ(Keys::stepTo(5, 0, -1), 0);
  EXPECT_EQ(Keys::stepTo(5, 2, 1), 3);
}

}  // namespace
}  // namespace core
