#include "app/doviridaz/ui/conversations/conversations_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/conversations/conversation_list_model.h"
#include "app/doviridaz/ui/conversations/conversation_row.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/semantics.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

constexpr std::int64_t kNow = 1'765'000'000'000;  // a Saturday in December

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    sms.install(calls);
  }
  void thread(std::int64_t id, std::int64_t agoMinutes, Json extra = Json::object()) {
    Json row = {{"id", id}, {"date", kNow - agoMinutes * 60000}};
    row.update(extra);
    calls->threads()[id] = row;
  }
  ui::Child screen(bool dark = false, bool archived = false) {
    auto s = std::make_shared<ConversationsScreen>(sms, neighbours, archived);
    s->today = core::Moment{std::chrono::milliseconds(kNow)};
    s->open = [this](const core::Conversation& c) { opened.push_back(c.id); };
    return settings::testing::themed(s, dark);
  }
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }

  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls =
      std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"deleteThreads"});
  ListNeighbours neighbours;
  std::vector<std::int64_t> opened;
};

void sample(ScreenTest& t, auto thread) {
  (void)t;
  auto person = [](const char* name, const char* address) {
    return Json::array({{{"name", name}, {"address", address}}});
  };
  thread(1, 3,
         Json{{"snippet", "Are we still on for tonight? I booked the table for eight."},
              {"unread", true},
              {"people", person("Ann Lee", "+15550101")}});
  thread(2, 50, Json{{"snippet", "Thanks!"}, {"pinned", true}, {"people", person("Bo Park", "+15550102")}});
  thread(3, 60 * 26,
         Json{{"snippet", "ok"},
              {"draft", "Let me check\nand call you"},
              {"muted", true},
              {"people", person("Cleo", "+15550103")}});
  thread(4, 60 * 24 * 3,
         Json{{"snippet", "The photos from the trip"},
              {"error", true},
              {"encrypted", true},
              {"people", Json::array({{{"name", "Dee Ray"}, {"address", "1"}},
                                      {{"name", "Eli Stone"}, {"address", "2"}}})}});
  thread(5, 60 * 24 * 40, Json{{"snippet", "See you in spring"}, {"people", person("Fay", "+15550105")}});
  thread(9, 60 * 24 * 2, Json{{"snippet", "old news"}, {"archived", true}, {"people", person("Gus", "+1")}});
}

TEST_F(ScreenTest, ShowsRowsInOrderWithTheirMarksAndTheArchivedRow) {
  sample(*this, [this](auto... a) { thread(a...); });
  ui::Harness h({420, 760});
  h.pump(screen());
  settle(h);
  EXPECT_TRUE(h.byText("Messages").found());
  ASSERT_TRUE(h.byKey(ui::Key("t:2")).found());
  EXPECT_LT(h.byKey(ui::Key("t:2")).rect().top, h.byKey(ui::Key("t:1")).rect().top) << "pinned first";
  EXPECT_TRUE(h.byText("Draft: ").found());
  EXPECT_TRUE(h.byText("Not sent").found());
  EXPECT_TRUE(h.byText("Yesterday").found());
  EXPECT_TRUE(h.byText("Dee, Eli").found());
  EXPECT_TRUE(h.byKey(ui::Key("archived-row")).found());
  EXPECT_TRUE(h.byText("Mark all read").found());
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_NE(h.root().semantics().findByLabel("Mark all read, 1 unread"), nullptr);
  h.tap(h.byKey(ui::Key("t:1")));
  EXPECT_EQ(opened, (std::vector<std::int64_t>{1}));
}

TEST_F(ScreenTest, SelectingAndArchivingTellsTheCountWithUndo) {
  sample(*this, [this](auto... a) { thread(a...); });
  ui::Harness h({420, 760});
  h.pump(screen());
  settle(h);
  h.longPress(h.byKey(ui::Key("t:5")).center());
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("choice-Select")).found()) << "a long press opens the row menu";
  EXPECT_TRUE(h.byText("Fay").found());
  h.tap(h.byKey(ui::Key("choice-Select")));
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("choice-Select")).found());
  EXPECT_TRUE(h.byText("1 selected").found());
  h.tap(h.byKey(ui::Key("t:1")));
  settle(h);
  EXPECT_TRUE(h.byText("2 selected").found());
  EXPECT_TRUE(opened.empty()) << "a tap while selecting selects";
  h.tap(h.byKey(ui::Key("selection-archive")));
  settle(h);
  EXPECT_TRUE(h.byText("2 conversations archived").found());
  EXPECT_FALSE(h.byKey(ui::Key("t:5")).found());
  h.tap(h.byKey(ui::Key("toast-undo")));
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("t:5")).found());
}

TEST_F(ScreenTest, TheRowMenuPinsAndDeletingAsksFirst) {
  sample(*this, [this](auto... a) { thread(a...); });
  ui::Harness h({420, 760});
  h.pump(screen());
  settle(h);
  h.tap(h.byKey(ui::Key("t:5")).center(), ui::kSecondaryButton);
  settle(h);
  h.tap(h.byKey(ui::Key("choice-Pin to top")));
  settle(h);
  EXPECT_TRUE(calls->threads()[5]["pinned"].get<bool>());
  EXPECT_LT(h.byKey(ui::Key("t:5")).rect().top, h.byKey(ui::Key("t:1")).rect().top);
  h.longPress(h.byKey(ui::Key("t:5")).center());
  settle(h);
  h.tap(h.byKey(ui::Key("choice-Delete conversation")));
  settle(h);
  EXPECT_TRUE(h.byText("Delete every message with Fay? This can't be undone.").found());
  std::string path = std::string(ZELKO_BINARY_DIR) + "/conversation_list_delete_question.png";
  EXPECT_TRUE(h.writePng(path));
  h.tap(h.byKey(ui::Key("choice-Delete")));
  settle(h);
  EXPECT_EQ(calls->threads().count(5), 0u);
  EXPECT_TRUE(h.byText("Conversation deleted").found());
  EXPECT_FALSE(h.byKey(ui::Key("t:5")).found());
}

struct Outside : ListNeighbours {
  std::vector<std::string> opened;
  std::vector<InboxChat> inboxChats(bool) override {
    auto chat = inboxChat("wa", "42", "Walker family", Moment{std::chrono::milliseconds(kNow - 120000)}, 3);
    chat.last = "Dinner on Sunday?";
    return {chat};
  }
  std::vector<VoiceChannel> spaces(bool) override { return {voiceSpace("den", "The den")}; }
  Moment spaceDate(const VoiceChannel&) override { return Moment{std::chrono::milliseconds(kNow - 60000)}; }
  int inCall(const VoiceChannel&) override { return 2; }
  void openSpace(const VoiceChannel& v) override { opened.push_back(v.room); }
  void openInboxChat(const InboxChat& c) override { opened.push_back(c.chat); }
};

TEST_F(ScreenTest, SpacesAndOutsideChatsTakeTheirPlacesWhenTheirServicesExist) {
  sample(*this, [this](auto... a) { thread(a...); });
  Outside outside;
  ui::Harness h({420, 760});
  auto s = std::make_shared<ConversationsScreen>(sms, outside);
  s->today = core::Moment{std::chrono::milliseconds(kNow)};
  h.pump(settings::testing::themed(s));
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("space-row-den")).found());
  ASSERT_TRUE(h.byKey(ui::Key("n:wa:42")).found());
  EXPECT_TRUE(h.byText("2 in voice · Join any time").found());
  EXPECT_TRUE(h.byText("Dinner on Sunday?").found());
  EXPECT_TRUE(h.byText("3").found()) << "the chat's unread count";
  EXPECT_LT(h.byKey(ui::Key("n:wa:42")).rect().top, h.byKey(ui::Key("space-row-den")).rect().top)
      << "unread before read";
  h.tap(h.byKey(ui::Key("space-row-den")));
  h.tap(h.byKey(ui::Key("n:wa:42")));
  EXPECT_EQ(outside.opened, (std::vector<std::string>{"den", "42"}));
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_outside_rows.png"));
}

TEST_F(ScreenTest, NoticesStandAtTheHeadAndStayDismissed) {
  sample(*this, [this](auto... a) { thread(a...); });
  calls->answer("arriving", Json{{"oldInstalled", true}, {"oldHasRcs", true}, {"oldLabel", "Messages"}});
  core::AppState state;
  state.set("words_later", "on");
  int guided = 0;
  auto make = [&] {
    auto s = std::make_shared<ConversationsScreen>(sms, neighbours);
    s->today = core::Moment{std::chrono::milliseconds(kNow)};
    s->state = &state;
    s->openTextSettings = [&] { ++guided; };
    return settings::testing::themed(s);
  };
  ui::Harness h({420, 900});
  h.pump(make());
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("rcs-notice")).found());
  ASSERT_TRUE(h.byKey(ui::Key("words-notice")).found());
  EXPECT_FALSE(h.byKey(ui::Key("words-notice-link")).found()) << "no recovery words screen given: no link";
  EXPECT_LT(h.byKey(ui::Key("rcs-notice")).rect().top, h.byKey(ui::Key("words-notice")).rect().top);
  EXPECT_LT(h.byKey(ui::Key("words-notice")).rect().top, h.byKey(ui::Key("t:2")).rect().top);
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_notices.png"));
  h.tap(h.byKey(ui::Key("rcs-notice-link")));
  EXPECT_EQ(guided, 1);
  h.tap(h.byKey(ui::Key("words-notice-dismiss")));
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("words-notice")).found());
  EXPECT_EQ(state.choice("words_later", ""), "off");
}

struct TwoTabs : ListNeighbours {
  std::vector<ListTab> tabs() override { return {{"work", "Work", "briefcase", 1}}; }
  bool sorts() override { return true; }
  std::vector<Conversation> pick(const std::vector<Conversation>& all, const TabId& tab, bool) override {
    std::vector<Conversation> out;
    for (const auto& c : all)
      if ((tab == "work") == (c.id == 1 || c.id == 3)) out.push_back(c);
    return out;
  }
};

TEST_F(ScreenTest, TabsChooseWhichConversationsShowAndEachHasItsMenu) {
  sample(*this, [this](auto... a) { thread(a...); });
  {
    ui::Harness plain({420, 760});
    plain.pump(screen());
    settle(plain);
    EXPECT_FALSE(plain.byKey(ui::Key("list-tabs")).found()) << "no other tab: no strip";
  }
  TwoTabs plugins;
  auto s = std::make_shared<ConversationsScreen>(sms, plugins);
  s->today = core::Moment{std::chrono::milliseconds(kNow)};
  ui::Harness h({420, 760});
  h.pump(settings::testing::themed(s));
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("list-tabs")).found());
  EXPECT_FALSE(h.byKey(ui::Key("t:1")).found());
  h.tap(h.byKey(ui::Key("tab-work")));
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("t:1")).found());
  EXPECT_TRUE(h.byKey(ui::Key("t:3")).found());
  EXPECT_FALSE(h.byKey(ui::Key("t:2")).found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_tabs.png"));
  auto menu = ConversationsScreen::live()->tabMenu(std::string("work"));
  EXPECT_EQ(menu.title, "Work · 1 unread");
  ASSERT_EQ(menu.choices.size(), 2u);
  EXPECT_EQ(menu.choices[1].label, "Select all");
  menu.choices[1].action();
  settle(h);
  EXPECT_TRUE(h.byText("2 selected").found());
}

TEST_F(ScreenTest, EmptyAndFailedStatesSayWhatToDo) {
  {
    ui::Harness h({420, 600});
    h.pump(screen());
    settle(h);
    EXPECT_TRUE(h.byText("No conversations yet").found());
  }
  calls->fail("conversationsPage", "permission denied");
  ui::Harness h({420, 600});
  h.pump(screen());
  settle(h);
  EXPECT_TRUE(h.byText("Couldn't read your messages").found());
  EXPECT_TRUE(h.byKey(ui::Key("try-again")).found());
}

TEST_F(ScreenTest, TenThousandRowsBuildOnlyNearTheViewportAndOneChangeRebuildsOneRow) {
  for (std::int64_t id = 1; id <= 10000; ++id)
    thread(id, id, Json{{"snippet", "message " + std::to_string(id)}});
  ui::Harness h({420, 760});
  h.pump(screen());
  settle(h);
  const auto built = h.byType<ConversationRow>().size();
  EXPECT_GT(built, 3u);
  EXPECT_LT(built, 40u);
  for (int i = 0; i < 30; ++i) {
    h.scroll({200, 400}, 600);
    h.pump();
  }
  EXPECT_LT(h.byType<ConversationRow>().size(), 40u);
  EXPECT_FALSE(h.byKey(ui::Key("t:1")).found());
  auto shownKey = [&] {
    for (std::int64_t id = 1; id <= 10000; ++id)
      if (h.byKey(ui::Key(threadKey(id))).found()) return id;
    return std::int64_t{0};
  };
  const auto first = shownKey();
  ASSERT_GT(first, 0);
  const auto* neighbourBefore = &h.byKey(ui::Key(threadKey(first + 1))).first().component();
  // A new text arrives in a thread on screen: only its row is made again.
  calls->threads()[first]["snippet"] = "fresh";
  calls->threads()[first]["unread"] = true;
  ConversationsScreen::live()->feed().patch(first, [](const core::Conversation& c) {
    auto next = c;
    next.snippet = "fresh";
    return next;
  });
  settle(h);
  EXPECT_TRUE(h.byText("fresh").found());
  EXPECT_EQ(&h.byKey(ui::Key(threadKey(first + 1))).first().component(), neighbourBefore);
}

TEST_F(ScreenTest, PicturesWideAndNarrowInLightAndDark) {
  sample(*this, [this](auto... a) { thread(a...); });
  for (bool dark : {false, true})
    for (double width : {360.0, 720.0}) {
      ui::Harness h({width, 640});
      h.pump(screen(dark));
      settle(h);
      std::string path = std::string(ZELKO_BINARY_DIR) + "/conversation_list_" + (dark ? "dark" : "light") +
                         "_" + (width < 400 ? "narrow" : "wide") + ".png";
      EXPECT_TRUE(h.writePng(path)) << path;
    }
}

// The row's preview drops markup and line breaks: a list row draws no formatting.
TEST(ConversationRowPreview, DropsMarkupAndLineBreaks) {
  const std::pair<std::string, std::string> cases[] = {
      {"Hello **Bruno**, welcome!", "Hello Bruno, welcome!"},
      {"See you ~~soon~~ now", "See you soon now"},
      {"two\nlines", "two lines"},
      {"plain words", "plain words"},
  };
  for (const auto& [snippet, shown] : cases)
    EXPECT_EQ(ConversationRow::snippetPreview(snippet), shown) << snippet;
}

}  // namespace
}  // namespace doviridaz
