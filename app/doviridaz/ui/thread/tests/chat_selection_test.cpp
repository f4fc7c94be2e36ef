#include "app/doviridaz/ui/thread/chat_selection.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/when_texts.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/message_bubble.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "app/doviridaz/ui/thread/span_text.h"
#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "app/looks/choices.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/events.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::smsMessage;

struct ChatSelectionTest : ::testing::Test, testing::BubbleServices {
  ui::Harness h{{520, 400}};
  ChatScrollController scroll{[] { return std::string("sms:selection"); }};
  std::vector<ui::Rect> menus;
  int editedTaps = 0;
  ChatSelectionTest() { RowHeights::forgetAll(""); }
  ~ChatSelectionTest() override { h.pump(std::make_shared<ui::SizedBox>(1, 1)); }

  // Three messages, newest at the bottom, in a list of the desktop or the phone. Dressed, the oldest is
  // a group message under its sender's name, a day heading comes before the middle one and the newest
  // was edited.
  static constexpr std::int64_t kDay = 1'765'000'000'000'000;
  void show(bool desktop, bool dressed = false) {
    std::vector<core::Message> lines = {
        smsMessage(3, "Then see https://example.org tonight", false, "delivered"),
        smsMessage(2, "Sounds good to me, see you there", true, "delivered"),
        smsMessage(1, "Shall we meet at the old harbour cafe?", false, "delivered")};
    auto* self = this;
    auto list = std::make_shared<ChatListView>(
        scroll, "sms:selection", static_cast<int>(lines.size()),
        [lines, self, desktop, dressed](int i) -> ui::Child {
          auto b = std::make_shared<MessageBubble>(lines[i]);
          b->sms = &self->sms;
          b->choices = &self->choices;
          b->desktop = desktop;
          b->foot = "10:4" + std::to_string(i);
          b->onMenu = [self](ui::Rect r) { self->menus.push_back(r); };
          if (dressed && i == 0) {
            b->edited = "Edited";
            b->onEdited = [self] { ++self->editedTaps; };
          }
          if (dressed && i == 2) {
            b->group = true;
            b->sender = "Ann Lee";
          }
          ui::Child row = std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(12, 0), b);
          if (!dressed || i != 1) return row;
          auto day = std::make_shared<DayHeading>(kDay, false);
          day->now = kDay;
          auto column = std::make_shared<ui::Column>(ui::Children{day, row});
          column->mainAxisSize = ui::MainAxisSize::min;
          column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
          return column;
        },
        [lines](int i) { return lines[i].key(); });
    list->desktop = desktop;
    list->sms = &sms;
    h.pump(settings::testing::themed(std::make_shared<ui::ColoredBox>(ui::Color{0.97, 0.97, 0.97, 1}, list)));
    h.pump();
  }
  ui::Element& words(const std::string& starting) {
    for (ui::Element* e : h.byType<SpanText>().elements)
      if (static_cast<const SpanText&>(e->component()).plain().rfind(starting, 0) == 0) return *e;
    ADD_FAILURE() << "no words " << starting;
    return h.byType<SpanText>().first();
  }
  std::string selected(ui::Element& e) {
    auto [from, to] = SpanText::selection(e);
    return static_cast<const SpanText&>(e.component()).plain().substr(from, to - from);
  }
  // A window point inside a paragraph: `along` of the way across its first line.
  static ui::Offset in(ui::Element& e, double along) {
    ui::Rect r = e.globalRect();
    return {r.left + r.width * along, r.top + 4};
  }
};

// A drag from inside one message to inside the next selects to the end of the first and from the start
// of the second; the list does not scroll under it; Ctrl+C copies the two parts, one line each.
TEST_F(ChatSelectionTest, ADragAcrossMessagesSelectsThemAndCopies) {
  show(true);
  ui::Element& older = words("Shall");
  ui::Element& newer = words("Sounds");
  ui::Element& newest = words("Then");
  const double before = scroll.pixels();
  ui::Offset from = in(older, 0.5), to = in(newer, 0.3);
  h.drag(from, to - from, 10, ui::PointerKind::mouse);
  EXPECT_EQ(scroll.pixels(), before);
  const std::string first = selected(older), second = selected(newer);
  EXPECT_FALSE(first.empty());
  EXPECT_NE(first, "Shall we meet at the old harbour cafe?");
  EXPECT_TRUE(std::string("Shall we meet at the old harbour cafe?").ends_with(first)) << first;
  EXPECT_TRUE(std::string("Sounds good to me, see you there").starts_with(second)) << second;
  EXPECT_FALSE(second.empty());
  EXPECT_EQ(selected(newest), "");

  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_selection.png"));
  h.key(ui::keys::c, ui::kControl);
  // The time under the first message lies between the two, so it is taken too.
  EXPECT_EQ(selected(words("10:42")), "10:42");
  EXPECT_EQ(h.host().clipboard.value_or(""), first + "\n10:42\n" + second);

  // A right click opens the message's menu and keeps the selection; a plain click lets it go.
  h.tap(in(newer, 0.5), ui::kSecondaryButton);
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_EQ(selected(older), first);
  h.tap(in(newest, 0.1));
  EXPECT_EQ(selected(older), "");
  EXPECT_EQ(selected(newer), "");
}

// The names, times and day headings between messages are text of the list like the messages' words: a
// drag from a sender's name to the next message takes, in reading order, the rest of the name, the
// message, its time and the day heading, draws them all highlighted and copies them one line each.
TEST_F(ChatSelectionTest, ADragFromASenderNameTakesTheTimeAndDayHeadingOnTheWay) {
  show(true, true);
  const std::string heading = core::when::dayHeading(kDay, kDay);
  const std::string said = "Shall we meet at the old harbour cafe?";
  ui::Element& name = words("Ann Lee");
  ui::Element& older = words("Shall");
  ui::Element& time = words("10:42");
  ui::Element& day = words(heading);
  ui::Element& newer = words("Sounds");
  ui::Element& later = words("10:41");
  ASSERT_LT(name.globalRect().top, older.globalRect().top);
  ASSERT_LT(time.globalRect().top, day.globalRect().top);
  ASSERT_LT(day.globalRect().top, newer.globalRect().top);
  const double before = scroll.pixels();
  ui::Offset from = in(name, 0.5), to = in(newer, 0.3);
  h.drag(from, to - from, 10, ui::PointerKind::mouse);
  EXPECT_EQ(scroll.pixels(), before);
  const std::string first = selected(name), last = selected(newer);
  EXPECT_FALSE(first.empty());
  EXPECT_NE(first, "Ann Lee");
  EXPECT_TRUE(std::string("Ann Lee").ends_with(first)) << first;
  EXPECT_EQ(selected(older), said);
  EXPECT_EQ(selected(time), "10:42");
  EXPECT_EQ(selected(day), heading);
  EXPECT_FALSE(last.empty());
  EXPECT_TRUE(std::string("Sounds good to me, see you there").starts_with(last)) << last;
  EXPECT_EQ(selected(later), "");
  EXPECT_EQ(selected(words("Then")), "");

  // The highlight is drawn over the time and the heading, and not over the time after the pointer.
  const std::string png = std::string(ZELKO_BINARY_DIR) + "/thread_selection_across_rows.png";
  ASSERT_TRUE(h.writePng(png));
  cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
  auto tinted = [&](ui::Element& e) {
    const ui::Rect r = e.globalRect();
    const unsigned char* data = cairo_image_surface_get_data(shot);
    const int stride = cairo_image_surface_get_stride(shot);
    int blue = 0, all = 0;
    for (int y = static_cast<int>(r.top) + 1; y < static_cast<int>(r.bottom()) - 1; ++y)
      for (int x = static_cast<int>(r.left) + 1; x < static_cast<int>(r.right()) - 1; ++x) {
        const auto* px = reinterpret_cast<const std::uint32_t*>(data + y * stride) + x;
        const int b = *px & 0xff, red = (*px >> 16) & 0xff;
        blue += b - red > 24;
        ++all;
      }
    return all ? blue / static_cast<double>(all) : 0.0;
  };
  EXPECT_GT(tinted(time), 0.5);
  EXPECT_GT(tinted(day), 0.5);
  EXPECT_LT(tinted(later), 0.05);
  cairo_surface_destroy(shot);

  h.key(ui::keys::c, ui::kControl);
  EXPECT_EQ(h.host().clipboard.value_or(""), first + "\n" + said + "\n10:42\n" + heading + "\n" + last);

  // A drag may start on a time too, and a plain click on one lets the selection go.
  h.advance(ui::ms(600));
  from = in(later, 0.9);
  to = in(time, 0.1);
  h.drag(from, to - from, 10, ui::PointerKind::mouse);
  EXPECT_EQ(scroll.pixels(), before);
  EXPECT_FALSE(selected(time).empty());
  EXPECT_EQ(selected(day), heading);
  EXPECT_EQ(selected(newer), "Sounds good to me, see you there");
  EXPECT_FALSE(selected(later).empty());
  EXPECT_EQ(selected(name), "");
  h.advance(ui::ms(600));
  h.tap(in(time, 0.5));
  EXPECT_EQ(selected(day), "");
  EXPECT_EQ(selected(newer), "");

  // The edited mark is selectable text and still a button.
  h.advance(ui::ms(600));
  h.tap(in(words("Edited"), 0.5));
  EXPECT_EQ(editedTaps, 1);
}

// A double click takes the word under it, a third click the paragraph; Shift+click extends from where
// a drag began; Escape lets the selection go.
TEST_F(ChatSelectionTest, ClicksTakeAWordOrTheParagraphAndShiftExtends) {
  show(true);
  ui::Element& older = words("Shall");
  ui::Element& newer = words("Sounds");
  ui::Rect r = older.globalRect();
  // "meet" sits after "Shall we "; find a point in it from the laid-out text.
  ui::Offset meet{r.left + 1, r.top + 4};
  while (SpanText::charAt(older, meet - r.topLeft()) < 11 && meet.x < r.right())
    meet.x += 1;
  h.tap(meet);
  EXPECT_EQ(selected(older), "");
  h.tap(meet);
  EXPECT_EQ(selected(older), "meet");
  h.tap(meet);
  EXPECT_EQ(selected(older), "Shall we meet at the old harbour cafe?");

  // Double click and drag: whole words from the first one on.
  h.advance(ui::ms(600));
  ui::Offset harbour = meet;
  while (SpanText::charAt(older, harbour - r.topLeft()) < 28 && harbour.x < r.right())
    harbour.x += 1;
  h.tap(meet);
  h.drag(meet, harbour - meet, 4, ui::PointerKind::mouse);
  EXPECT_EQ(selected(older), "meet at the old harbour");

  h.advance(ui::ms(600));
  ui::Offset from = in(older, 0.1);
  h.drag(from, {4, 0}, 2, ui::PointerKind::mouse);
  h.advance(ui::ms(600));
  h.tap(in(newer, 0.2), ui::kPrimaryButton, ui::kShift);
  EXPECT_FALSE(selected(newer).empty());
  EXPECT_TRUE(std::string("Shall we meet at the old harbour cafe?").ends_with(selected(older)));
  h.key(ui::keys::escape);
  EXPECT_EQ(selected(older), "");
  EXPECT_EQ(selected(newer), "");
}

// A click on a link in a selectable list still opens it; on the phone no words are selectable and a drag
// scrolls as before.
TEST_F(ChatSelectionTest, LinksStillOpenAndThePhoneSelectsNothing) {
  calls->answer("openLink", true);
  show(true);
  ui::Element& newest = words("Then");
  int link = -1;
  const auto& pieces = static_cast<const SpanText&>(newest.component()).pieces;
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].text == "https://example.org") link = static_cast<int>(i);
  ASSERT_GE(link, 0);
  auto boxes = SpanText::pieceBoxes(newest, link);
  ASSERT_FALSE(boxes.empty());
  h.tap(boxes[0].center() + newest.globalRect().topLeft());
  testing::drain(h);
  EXPECT_EQ(calls->count("openLink"), 1u);

  show(false, true);
  for (ui::Element* e : h.byType<SpanText>().elements)
    EXPECT_FALSE(static_cast<const SpanText&>(e->component()).selectable);
  // Names, times and headings stay the framework's plain text there.
  EXPECT_EQ(h.byText("Ann Lee").elements.size(), 1u);
  EXPECT_EQ(h.byText("10:42").elements.size(), 1u);
  EXPECT_EQ(h.byText(core::when::dayHeading(kDay, kDay)).elements.size(), 1u);
}

// In the list the keyboard reaches a message and then its link: Enter on the link opens it, not the
// message's menu; back on the message, Enter opens the menu.
TEST_F(ChatSelectionTest, TheKeyboardReachesAMessageAndThenItsLink) {
  calls->answer("openLink", true);
  show(true);
  auto ringed = [&] { return static_cast<const SpanText&>(words("Then").component()).focused; };
  int tabs = 0;
  while (ringed() < 0 && tabs < 12) {
    h.key(ui::keys::tab);
    ++tabs;
  }
  ASSERT_GE(ringed(), 0);
  h.key(ui::keys::enter);
  testing::drain(h);
  EXPECT_EQ(calls->count("openLink"), 1u);
  EXPECT_TRUE(menus.empty());
  h.key(ui::keys::tab, ui::kShift);
  EXPECT_LT(ringed(), 0);
  h.key(ui::keys::enter);
  EXPECT_EQ(menus.size(), 1u);
  EXPECT_EQ(calls->count("openLink"), 1u);
}

}  // namespace
}  // namespace doviridaz
