#include "app/core/shell/tests/shell_fixture.h"

namespace core {
namespace {

namespace ui = engine::ui;

class PaneClosingTest : public ShellFixture {};

TEST_F(PaneClosingTest, APageGoingBackSlidesOutOverTheListAndIsGoneAfter220Ms) {
  start({420, 800});
  shell().contacts();
  h.settle();
  const double rest = h.byText("Contacts").rect().left;
  h.tap(h.byKey("page-back"));
  EXPECT_FALSE(shell().pageShown());  // the shell forgets the page at once
  h.advance(ui::ms(112));
  ASSERT_TRUE(h.byText("Contacts").found());
  EXPECT_GT(h.byText("Contacts").rect().left - rest,
            210);                             // ease-in: well past half the width at half the time
  EXPECT_TRUE(h.byText("Messages").found());  // the list shows beneath it
  h.advance(ui::ms(128));
  EXPECT_FALSE(h.byText("Contacts").found());
}

TEST_F(PaneClosingTest, ANewPageReplacesTheShownOneWithoutItLeavingFirst) {
  start({1280, 800});
  shell().openThread(11, {});
  h.settle();
  shell().contacts();
  h.advance(ui::ms(64));
  EXPECT_TRUE(h.byText("Chat 11").found());  // unmoved beneath the arriving page
  h.advance(ui::ms(256));
  EXPECT_FALSE(h.byText("Chat 11").found());
  EXPECT_TRUE(h.byText("Contacts").found());
}

TEST_F(PaneClosingTest, BesideTheListAClosedPageStaysUntilItHasFaded) {
  start({1280, 800});
  shell().openThread(11, {});
  h.settle();
  shell().close();
  h.advance(ui::ms(112));
  EXPECT_TRUE(h.byText("Chat 11").found());
  h.advance(ui::ms(128));
  EXPECT_FALSE(h.byText("Chat 11").found());
}

}  // namespace
}  // namespace core
