#include "app/doviridaz/ui/thread/message_popover.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

namespace ui = engine::ui;

TEST(MessagePopover, StandsUnderAboveOrAgainstTheBottomMargin) {
  const ui::Size page{400, 800};
  const ui::EdgeInsets margin{8, 8, 8, 8};
  struct Case {
    ui::Rect anchor;
    ui::Size child;
    bool mine;
    ui::Offset at;
  } cases[] = {
      {{20, 100, 200, 40}, {180, 300}, false, {20, 148}},   // room below
      {{20, 600, 200, 40}, {180, 300}, false, {20, 292}},   // above
      {{20, 300, 200, 40}, {180, 600}, false, {20, 192}},   // neither: on the bottom margin
      {{20, 300, 200, 40}, {180, 900}, false, {20, 8}},     // taller than the page: on the top margin
      {{300, 100, 90, 40}, {180, 300}, false, {212, 148}},  // kept inside the right margin
      {{150, 100, 240, 40}, {180, 300}, true, {210, 148}},  // own: right edges line up
      {{0, 100, 40, 40}, {180, 300}, true, {8, 148}},       // own near the left edge
  };
  for (const auto& c : cases) {
    const ui::Offset at = besideAnchor(page, margin, c.anchor, c.child, c.mine, 8);
    EXPECT_DOUBLE_EQ(at.x, c.at.x) << c.anchor.left << "," << c.anchor.top;
    EXPECT_DOUBLE_EQ(at.y, c.at.y) << c.anchor.left << "," << c.anchor.top;
  }
}

TEST(MessagePopover, EffectsReactWithTheirOwnEmoji) {
  EXPECT_EQ(reactionEmojiOf(looks::ScreenEffect::confetti), "🎊");
  EXPECT_EQ(reactionEmojiOf(looks::ScreenEffect::spotlight), "🔦");
  EXPECT_EQ(std::string(looks::effectLabel(looks::ScreenEffect::thanks)), "Thank you");
}

}  // namespace
}  // namespace doviridaz
