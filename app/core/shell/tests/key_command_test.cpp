#include "app/core/shell/key_command.h"

#include <gtest/gtest.h>

namespace core {
namespace {

namespace ui = engine::ui;

ui::KeyEvent press(std::uint32_t key, int modifiers = 0) {
  return {ui::KeyType::down, key, modifiers, {}};
}

TEST(KeyCommands, TwentyEightInOrderWithLabels) {
  ASSERT_EQ(keyCommands().size(), static_cast<size_t>(kKeyCommandCount));
  for (size_t i = 0; i < keyCommands().size(); ++i)
    EXPECT_EQ(static_cast<size_t>(keyCommands()[i].command), i);
  EXPECT_EQ(infoOf(KeyCommand::toggleMute).binding.label(), "Ctrl+Shift+M");
  EXPECT_EQ(infoOf(KeyCommand::nextChat).binding.label(), "Alt+Down");
  EXPECT_EQ(infoOf(KeyCommand::settings).binding.label(), "Ctrl+,");
  EXPECT_EQ(infoOf(KeyCommand::pushToTalk).binding.label(), "`");
}

TEST(KeyCommands, MatchingWhileTyping) {
  struct Case {
    ui::KeyEvent event;
    bool typing;
    std::optional<KeyCommand> expected;
  };
  const Case cases[] = {
      {press('b'), true, std::nullopt},
      {press('b', ui::kControl), true, KeyCommand::bold},
      {press('B', ui::kControl | ui::kShift), true, KeyCommand::quote},
      {press('b', ui::kMeta), false, KeyCommand::bold},
      {press(0x60), true, std::nullopt},
      {press(0x60), false, KeyCommand::pushToTalk},
      {press('k', ui::kControl), false, KeyCommand::quickSwitch},
      {press(ui::keys::down, ui::kAlt), true, KeyCommand::nextChat},
      {press('1', ui::kControl), false, KeyCommand::messages},
      {press('O', ui::kControl | ui::kShift), false, std::nullopt},  // the mini window is never matched
      {press('w', ui::kControl | ui::kAlt), false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(commandFor(c.event, c.typing), c.expected) << c.event.key;
}

TEST(KeyCommands, OwnBindingsReplaceDefaults) {
  KeyBindings own = {{KeyCommand::quickSwitch, {'j', true, false, false}}};
  EXPECT_EQ(commandFor(press('j', ui::kControl), false, own), KeyCommand::quickSwitch);
  EXPECT_EQ(commandFor(press('k', ui::kControl), false, own), std::nullopt);
}

TEST(KeyCommands, StepTo) {
  EXPECT_EQ(stepTo(5, -1, 1), 0);
  EXPECT_EQ(stepTo(5, -1, -1), 4);
  EXPECT_EQ(stepTo(5, 4, 1), 4);
  EXPECT_EQ(stepTo(5, 0, -1), 0);
  EXPECT_EQ(stepTo(5, 2, 1), 3);
}

}  // namespace
}  // namespace core
