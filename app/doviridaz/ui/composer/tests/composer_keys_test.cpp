#include "app/doviridaz/ui/composer/composer_keys.h"

#include <gtest/gtest.h>

#include "app/doviridaz/ui/composer/suggestion_keys.h"

namespace doviridaz {
namespace {

using engine::ui::KeyEvent;
using engine::ui::KeyResult;
using engine::ui::KeyType;
namespace keys = engine::ui::keys;
using engine::ui::kAlt;
using engine::ui::kControl;
using engine::ui::kMeta;
using engine::ui::kShift;

KeyEvent key(std::uint32_t k, int mods = 0, KeyType type = KeyType::down) {
  KeyEvent e;
  e.key = k;
  e.modifiers = mods;
  e.type = type;
  return e;
}

TEST(ComposerNewLine, ShiftEnterAloneInsertsOneNewLine) {
  struct Case {
    KeyEvent event;
    bool handled;
  } cases[] = {
      {key(keys::enter, kShift), true},
      {key(keys::kpEnter, kShift, KeyType::repeat), true},
      {key(keys::enter, kShift, KeyType::up), false},
      {key(keys::enter), false},
      {key(keys::enter, kShift | kControl), false},
      {key(keys::enter, kShift | kAlt), false},
      {key(keys::enter, kShift | kMeta), false},
      {key(keys::tab, kShift), false},
  };
  for (const auto& k : cases) {
    engine::ui::TextEditingController editing("ab");
    MarkdownController c(editing);
    EXPECT_EQ(composerNewLineKey(k.event, c) == KeyResult::handled, k.handled) << k.event.modifiers;
    EXPECT_EQ(editing.text(), k.handled ? "ab\n" : "ab");
  }
}

TEST(ComposerNewLine, ReplacesTheSelectionAndLeavesCompositionsAlone) {
  engine::ui::TextEditingController editing("one two");
  editing.select(6, 2);
  MarkdownController c(editing);
  EXPECT_EQ(composerNewLineKey(key(keys::enter, kShift), c), KeyResult::handled);
  EXPECT_EQ(editing.text(), "on\no");
  EXPECT_EQ(editing.base(), 3);
  EXPECT_EQ(editing.extent(), 3);

  c.composing = TextRange{0, 2};
  EXPECT_EQ(composerNewLineKey(key(keys::enter, kShift), c), KeyResult::ignored);
  EXPECT_EQ(editing.text(), "on\no");
}

TEST(ComposerKeys, UpEditsLastOnlyFromAnEmptyDraft) {
  EXPECT_TRUE(upEditsLast("", 0));
  EXPECT_FALSE(upEditsLast(" ", 0));
  EXPECT_FALSE(upEditsLast("", kShift));
  EXPECT_FALSE(upEditsLast("", kMeta));
}

TEST(SuggestionKeys, MoveAndPickAndClose) {
  int index = 0, picks = 0, closes = 0;
  const auto send = [&](KeyEvent e, int count = 3) {
    return mentionKey(
        e, [&](int i) { index = i; }, index, [&] { ++closes; }, count, [&] { ++picks; });
  };
  EXPECT_EQ(send(key(keys::up)), KeyResult::handled);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(send(key(keys::down, 0, KeyType::repeat)), KeyResult::handled);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(send(key(keys::enter, 0, KeyType::repeat)), KeyResult::handled);
  EXPECT_EQ(send(key(keys::tab, 0, KeyType::repeat)), KeyResult::handled);
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(send(key(keys::kpEnter)), KeyResult::handled);
  EXPECT_EQ(send(key(keys::tab)), KeyResult::handled);
  EXPECT_EQ(picks, 2);
  EXPECT_FALSE(send(key(keys::enter, kShift)));
  EXPECT_EQ(send(key(keys::escape)), KeyResult::handled);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(send(key(keys::down, 0, KeyType::up)));
  EXPECT_FALSE(send(key(keys::down), 0));
  EXPECT_FALSE(send(key('a')));
  EXPECT_EQ(picks, 2);
}

}  // namespace
}  // namespace doviridaz
