#include "app/doviridaz/ui/thread/message_bubble.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/doviridaz/ui/thread/bubble_parts.h"
#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/jump_to_latest.h"
#include "app/doviridaz/ui/thread/linked_text.h"
#include "app/doviridaz/ui/thread/message_hover_bar.h"
#include "app/doviridaz/ui/thread/picture_decode.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/doviridaz/ui/thread/span_text.h"
#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "app/looks/choices.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::smsMessage;

struct BubbleTest : ::testing::Test, testing::BubbleServices {
  ui::Harness h{{600, 700}};

  void show(ui::Child child) {
    auto top = std::make_shared<ui::Align>(ui::Alignment::topLeft(), child);
    h.pump(settings::testing::themed(top));
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto* e : h.byType<ui::Text>().elements)
      out.push_back(static_cast<const ui::Text&>(e->component()).text);
    for (auto* e : h.byType<SpanText>().elements)
      out.push_back(static_cast<const SpanText&>(e->component()).plain());
    return out;
  }
  bool shows(const std::string& t) {
    auto all = texts();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
};

TEST(BubbleCorners, SmallOnlyWhereTheSenderJoinsNeighbours) {
  struct Case {
    bool mine, first, last;
    ui::Radius want;
  } cases[] = {
      {false, true, true, {10, 10, 10, 10}},
      {false, false, false, {3, 10, 10, 3}},
      {true, false, false, {10, 3, 3, 10}},
      {true, true, false, {10, 10, 3, 10}},
  };
  for (auto& c : cases)
    EXPECT_EQ(bubbleCorners(c.mine, c.first, c.last, 10, 3), c.want) << c.mine << c.first << c.last;
}

TEST(PictureShapes, RememberedShapesScaleWithTheWidthAndTheNewest400Stay) {
  PictureShapes::clear();
  PictureShapes::keep(1, {300, 200}, 300);
  EXPECT_NEAR(PictureShapes::room(1, 240).width, 240, 1e-9);
  EXPECT_NEAR(PictureShapes::room(1, 240).height, 160, 1e-9);
  EXPECT_EQ(PictureShapes::room(2, 100), (ui::Size{70, 70}));
  PictureShapes::keep(3, {100, 0}, 300);
  PictureShapes::keep(3, {100, 50}, 0);
  EXPECT_EQ(PictureShapes::count(), 1);
  for (int i = 10; i < 409; ++i)
    PictureShapes::keep(i, {10, 10}, 100);
  EXPECT_EQ(PictureShapes::count(), 400);
  PictureShapes::keep(1, {300, 200}, 300);  // laid out again: the newest
  PictureShapes::keep(500, {10, 10}, 100);
  EXPECT_NEAR(PictureShapes::room(1, 300).height, 200, 1e-9);
  EXPECT_EQ(PictureShapes::room(10, 100), (ui::Size{70, 70})) << "the oldest went";
  PictureShapes::clear();
}

TEST(ReactionRecords, CountInOrderOfFirstAppearanceAndNameWhoIsKnown) {
  std::vector<Reaction> r = {{"👍", "+1", {}}, {"❤️", "+2", {}}, {"👍", "+3", {}}};
  auto names = [](const std::string& who) -> std::optional<std::string> {
    if (who == "+1") return "Ana";
    return std::nullopt;
  };
  auto records = reactionRecords(r, names);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (ReactionRecord{"👍", 2, {"Ana"}}));
  EXPECT_EQ(records[1], (ReactionRecord{"❤️", 1, {}}));
}

TEST_F(BubbleTest, AQuotedReplyShowsTheQuoteAboveTheReply) {
  show(bubble(smsMessage(1, "> where are you\nat home")));
  EXPECT_TRUE(h.byKey(ui::Key("thread-quote-sms:1")).found());
  EXPECT_TRUE(shows("where are you"));
  EXPECT_TRUE(shows("at home"));
  show(bubble(smsMessage(2, "> only a quote\n")));
  EXPECT_FALSE(h.byKey(ui::Key("thread-quote-sms:2")).found());
}

TEST_F(BubbleTest, AnUndecryptableMessageShowsTheLockLineOnly) {
  auto m = smsMessage(3, "> secret\nwords");
  m.notice = "undecryptable";
  show(bubble(m));
  EXPECT_TRUE(shows("Encrypted message that can't be opened on this phone"));
  EXPECT_FALSE(shows("words"));
  EXPECT_FALSE(h.byKey(ui::Key("thread-quote-sms:3")).found());
}

TEST_F(BubbleTest, FewEmojiAloneShowBigWithoutABubble) {
  auto sizeOf = [&](const std::string& text) {
    for (auto* e : h.byType<ui::Text>().elements) {
      auto& t = static_cast<const ui::Text&>(e->component());
      if (t.text == text) return t.style.size;
    }
    return 0.0;
  };
  show(bubble(smsMessage(4, "😀")));
  EXPECT_NEAR(sizeOf("😀"), 80 * 0.88, 1e-6);
  show(bubble(smsMessage(5, "😀😀")));
  EXPECT_NEAR(sizeOf("😀😀"), 64 * 0.88, 1e-6);
  show(bubble(smsMessage(6, "😀😀😀😀")));
  EXPECT_EQ(h.byType<LinkedText>().size(), 1u);
  choices.setFlag("big_emoji", false);
  show(bubble(smsMessage(7, "😀")));
  EXPECT_EQ(h.byType<LinkedText>().size(), 1u);
}

TEST_F(BubbleTest, AFailedOwnMessageOffersToSendAgain) {
  int retried = 0;
  auto b = bubble(smsMessage(8, "hello", true, "failed"));
  b->foot = "Not sent";
  b->onRetry = [&] { ++retried; };
  show(b);
  EXPECT_EQ(h.byType<ui::Semantics>().size() > 0, true);
  EXPECT_FALSE(h.root().semantics().findByLabel("sent"));
  h.tap(h.byType<SpanText>().center());
  EXPECT_EQ(retried, 1);
  h.tap(h.byText("Not sent").center());
  EXPECT_EQ(retried, 2);
  EXPECT_TRUE(h.root().semantics().findByLabel("You, Not sent, hello, not sent"));
}

TEST_F(BubbleTest, DeliveryStateIsNamedForScreenReaders) {
  auto b = bubble(smsMessage(9, "hi", true, "read"));
  b->foot = "10:42";
  show(b);
  EXPECT_TRUE(h.root().semantics().findByLabel("read"));
  EXPECT_TRUE(h.root().semantics().findByLabel("You, 10:42, hi"));
}

TEST_F(BubbleTest, NothingToShowGivesThePill) {
  show(bubble(smsMessage(10, "")));
  EXPECT_TRUE(shows("Attachment"));
  show(bubble(smsMessage(11, "", true)));
  EXPECT_TRUE(shows("Picture or file, not kept on this phone"));
  auto m = smsMessage(12, "");
  m.missing = "A video";
  show(bubble(m));
  EXPECT_TRUE(shows("A video: open it in Google Messages to see it"));
  show(bubble(smsMessage(13, "", false, "pending_download")));
  EXPECT_TRUE(shows("This picture couldn't be downloaded"));
  EXPECT_FALSE(shows("Attachment"));
}

TEST_F(BubbleTest, LongPressRightClickAndTheMenuKeyOpenTheMenuAtTheMessage) {
  std::vector<ui::Rect> menus;
  auto b = bubble(smsMessage(14, "open my menu"));
  b->onMenu = [&](ui::Rect r) { menus.push_back(r); };
  show(b);
  auto at = h.byType<SpanText>().center();
  h.longPress(at);
  h.tap(at, ui::kSecondaryButton);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_GT(menus[0].width, 0);
  EXPECT_TRUE(menus[0].contains(at));
  h.key(ui::keys::tab);
  h.key(0xff67);  // the Menu key
  EXPECT_EQ(menus.size(), 3u);
}

TEST_F(BubbleTest, InvisibleInkHidesUntilTappedButKeepsItsMenu) {
  int revealed = 0, menus = 0;
  auto b = bubble(smsMessage(15, "surprise (sent with Invisible Ink)"));
  b->hidden = true;
  b->onReveal = [&] { ++revealed; };
  b->onMenu = [&](ui::Rect) { ++menus; };
  show(b);
  ASSERT_TRUE(h.byText("Tap to reveal").found());
  EXPECT_TRUE(shows("surprise"));
  h.tap(h.byText("Tap to reveal").center());
  EXPECT_EQ(revealed, 1);
  h.longPress(h.byText("Tap to reveal").center());
  EXPECT_EQ(menus, 1);
}

TEST_F(BubbleTest, BubbleIsAtMostTheShareOfTheWindow) {
  std::string longText(400, 'a');
  for (size_t i = 7; i < longText.size(); i += 8)
    longText[i] = ' ';
  show(bubble(smsMessage(16, longText)));
  auto r = h.byType<ui::DecoratedBox>().elements;
  double widest = 0;
  for (auto* e : r)
    widest = std::max(widest, e->size().width);
  EXPECT_LE(widest, 372.01);
  EXPECT_GT(widest, 330);
}

TEST_F(BubbleTest, APictureWaitsInItsRememberedShapeThenShows) {
  calls->parts()[77] = testing::pngOf(300, 200);
  PictureShapes::clear();
  auto m = smsMessage(17, "");
  m.parts.push_back(core::Attachment{77, "image/png", "beach.png"});
  std::optional<std::string> opened;
  auto b = bubble(m);
  b->openPicture = [&](ui::BuildContext&, const base::Bytes& bytes, std::optional<std::string> name,
                       std::optional<std::string>) {
    opened = name.value_or("") + ":" + std::to_string(bytes.size());
  };
  show(b);
  auto waiting = h.byKey(ui::Key("picture-waiting"));
  ASSERT_TRUE(waiting.found());
  double pictureMax = std::max(372.0, std::min(480.0, 26 * 16.0));
  EXPECT_NEAR(waiting.rect().width, 0.7 * pictureMax, 0.01);
  testing::drainUntil(h, [&] { return !h.byKey(ui::Key("picture-waiting")).found(); });
  EXPECT_FALSE(h.byKey(ui::Key("picture-waiting")).found());
  EXPECT_NEAR(PictureShapes::room(77, pictureMax).height, 200, 0.01);
  auto clip = h.byType<ui::ClipRRect>();
  ASSERT_TRUE(clip.found());
  h.tap(clip.center());
  h.advance(ui::ms(400));
  ASSERT_TRUE(opened) << clip.rect().left << "," << clip.rect().top << " " << clip.rect().width << "x"
                      << clip.rect().height;
  EXPECT_EQ(opened->substr(0, 10), "beach.png:");
}

TEST_F(BubbleTest, BytesThatAreNoPictureShowTheFilePill) {
  calls->parts()[78] = {1, 2, 3, 4};
  auto m = smsMessage(18, "");
  m.parts.push_back(core::Attachment{78, "image/png", "broken.png"});
  show(bubble(m));
  testing::drainUntil(h, [&] { return h.byKey(ui::Key("text-file-78")).found(); });
  EXPECT_TRUE(h.byKey(ui::Key("text-file-78")).found());
}

// A thread drawn for the eye: bubbles of both sides, a group sender, a quote, a failed message, a reaction
// strip, the day heading and the arrow with its badge.
TEST_F(BubbleTest, ThreadPicture) {
  RowHeights::forgetAll("");
  struct Line {
    core::Message m;
    std::optional<std::string> sender;
    std::string foot;
  };
  auto lines = std::make_shared<std::vector<Line>>();
  auto add = [&](core::Message m, std::optional<std::string> sender, std::string foot) {
    lines->push_back({std::move(m), std::move(sender), std::move(foot)});
  };
  auto failed = smsMessage(1, "this one did not go out", true, "failed");
  add(failed, std::nullopt, "Not sent · Tap to try again");
  add(smsMessage(2, "**Bold**, *italic*, `code` and a link https://example.org", true, "read"), std::nullopt,
      "10:44");
  auto reacted = smsMessage(3, "> are we still on for tonight?\nYes! See you at 8 🎉");
  add(reacted, "Ana", "10:43");
  add(smsMessage(4, "😀"), "Ana", "");
  add(smsMessage(5, "- milk\n- eggs\n- ||a surprise||"), "Bo", "10:41");
  add(smsMessage(6, "Morning all"), "Bo", "10:40");
  ChatScrollController c{[] { return std::string("sms:picture"); }};
  auto data = lines;
  auto* self = this;
  auto list = std::make_shared<ChatListView>(
      c, "sms:picture", static_cast<int>(lines->size()) + 1,
      [data, self](int i) -> ui::Child {
        if (i == static_cast<int>(data->size()))
          return std::make_shared<DayHeading>(1'765'000'000'000'000, false);
        const Line& l = (*data)[i];
        auto b = self->bubble(l.m);
        b->group = true;
        b->sender = l.sender;
        b->senderFace = l.sender;
        b->showFace = l.sender.has_value();
        if (!l.foot.empty()) b->foot = l.foot;
        if (l.m.id == 3) b->reactions = {{"👍", "+1", {}}, {"❤️", "+2", {}}, {"👍", "+3", {}}};
        if (l.m.id == 2) b->edited = "Edited";
        return ui::keyed(ui::Key("row-" + l.m.key()),
                         std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(12, 0), b));
      },
      [data](int i) { return i < static_cast<int>(data->size()) ? (*data)[i].m.key() : std::string("day"); });
  list->padding = {0, 8, 0, 8};
  std::vector<std::string> incoming = {"sms:9", "sms:8"};
  auto jump = std::make_shared<JumpToLatest>(
      c, "sms:picture",
      [incoming](int i) -> std::optional<std::string> {
        if (i < static_cast<int>(incoming.size())) return incoming[i];
        return std::nullopt;
      },
      ui::EdgeInsets{0, 0, 16, 16}, list);
  h.pump(settings::testing::themed(std::make_shared<ui::ColoredBox>(ui::Color{0.97, 0.97, 0.97, 1}, jump)));
  h.pump();
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_rows_bubbles.png"));
  EXPECT_TRUE(h.byKey(ui::Key("row-sms:1")).found());
  h.pump(std::make_shared<ui::SizedBox>(1, 1));  // the controller goes before the harness
}

// A picture below the view gets its bytes and its height while the user reads older messages: what is on
// screen stays where it was.
TEST_F(BubbleTest, APictureLoadingBelowTheViewMovesNothingInView) {
  RowHeights::forgetAll("");
  PictureShapes::clear();
  calls->parts()[900] = testing::pngOf(300, 600);
  ChatScrollController c;
  auto* self = this;
  auto list = std::make_shared<ChatListView>(
      c, "sms:pictures", 300,
      [self](int i) -> ui::Child {
        auto m = smsMessage(i, i == 8 ? "" : "words " + std::to_string(i));
        if (i == 8) m.parts.push_back(core::Attachment{900, "image/png", "tall.png"});
        return ui::keyed(ui::Key("row-" + std::to_string(i)), self->bubble(m));
      },
      [](int i) { return "sms:" + std::to_string(i); });
  h.pump(settings::testing::themed(list));
  c.jumpTo(700);
  h.pump();
  ChatRowsElement& rows = *c.rows();
  ASSERT_TRUE(rows.rowRect(8)) << "the picture's row waits in the cache below the view";
  EXPECT_GT(rows.rowRect(8)->top, 700);
  std::map<int, ui::Rect> before;
  for (int i = 0; i < 300; ++i)
    if (auto r = rows.rowRect(i); r && r->bottom() > 0 && r->top < 700) before[i] = *r;
  ASSERT_FALSE(before.empty());
  double height = rows.rowRect(8)->height;
  testing::drainUntil(h, [&] { return std::abs(rows.rowRect(8)->height - height) > 10; });
  EXPECT_GT(std::abs(rows.rowRect(8)->height - height), 10) << "the picture's real height is known now";
  for (auto& [i, r] : before)
    EXPECT_NEAR(rows.rowRect(i)->top, r.top, 0.01) << i;
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}

// Scrolled up with unseen messages waiting, the mouse resting on a message: the arrow with its badge and the
// hover bar, drawn for the eye.
TEST_F(BubbleTest, ScrolledUpPicture) {
  RowHeights::forgetAll("");
  ScrollMemory::forgetAll("");
  auto incoming = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"sms:1"});
  ChatScrollController c{[] { return std::string("sms:scrolled"); }};
  auto* self = this;
  auto app = [&] {
    auto list = std::make_shared<ChatListView>(
        c, "sms:scrolled", 200,
        [self](int i) -> ui::Child {
          auto b = self->bubble(
              smsMessage(i,
                         i % 4 == 0 ? "A slightly longer message to fill the row, number " + std::to_string(i)
                                    : "message " + std::to_string(i),
                         i % 3 == 0));
          b->foot = "10:" + std::to_string(10 + i % 50);
          auto bar = std::make_shared<MessageHoverBar>(b, [] {});
          bar->reactions = {"👍", "❤️", "😂"};
          bar->onReact = [](const std::string&) {};
          bar->onReply = [] {};
          return ui::keyed(ui::Key("row-" + std::to_string(i)),
                           std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(12, 0), bar));
        },
        [](int i) { return "sms:" + std::to_string(i); });
    auto jump = std::make_shared<JumpToLatest>(
        c, "sms:scrolled",
        [incoming](int i) -> std::optional<std::string> {
          if (i < static_cast<int>(incoming->size())) return (*incoming)[i];
          return std::nullopt;
        },
        ui::EdgeInsets{0, 0, 16, 16}, list);
    return settings::testing::themed(std::make_shared<ui::ColoredBox>(ui::Color{0.97, 0.97, 0.97, 1}, jump));
  };
  h.pump(app());
  h.pump();
  c.jumpTo(2000);
  h.pump();
  for (int i = 0; i < 3; ++i)
    incoming->insert(incoming->begin(), "sms:new" + std::to_string(i));
  h.pump(app());
  h.pump();
  EXPECT_TRUE(h.byText("3").found());
  auto row = h.byType<MessageHoverBar>().elements;
  ASSERT_FALSE(row.empty());
  ui::Rect r = row[row.size() / 2]->globalRect();
  h.hover({r.left + 60, r.center().y});
  h.advance(ui::ms(600));
  EXPECT_TRUE(h.byKey(ui::Key("message-hover-bar")).found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/thread_rows_scrolled_up.png"));
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}

}  // namespace
}  // namespace doviridaz

namespace doviridaz {
namespace {

TEST(PictureDecode, ScaledDownToTheShownWidthNeverUp) {
  auto big = decodeNow(testing::pngOf(1000, 500), 300);
  ASSERT_TRUE(big);
  EXPECT_EQ(cairo_image_surface_get_width(big->get()), 300);
  EXPECT_EQ(cairo_image_surface_get_height(big->get()), 150);
  auto small = decodeNow(testing::pngOf(100, 50), 300);
  ASSERT_TRUE(small);
  EXPECT_EQ(cairo_image_surface_get_width(small->get()), 100);
  EXPECT_FALSE(decodeNow({1, 2, 3}, 300));
  EXPECT_FALSE(decodeNow({}, 300));
}

}  // namespace
}  // namespace doviridaz
