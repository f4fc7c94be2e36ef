#include "app/doviridaz/ui/conversations/conversation_row.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/conversations/conversations_screen.h"
#include "app/doviridaz/ui/parts/avatar.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

TEST(DialupSuffix, CountsAndMentions) {
  struct Case {
    std::optional<int> count;
    bool mentioned;
    const char* suffix;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, false, " (new)"},
                                         {0, false, " (new)"},
                                         {std::nullopt, true, " (@)"},
                                         {3, false, " (3)"},
                                         {100, false, " (100)"},
                                         {7, true, " (@7)"}})
    EXPECT_EQ(ConversationRow::dialupSuffix(c.count, c.mentioned), c.suffix);
}

// The settings sheet with the retro chrome's bevel turned on.
ui::Child bevelled(ui::Child child) {
  return settings::testing::bevelled(std::move(child));
}

core::Conversation sample(std::int64_t id, const char* name, bool unread) {
  core::Conversation c;
  c.id = id;
  c.name = name;
  c.unread = unread;
  c.snippet = "See you at eight";
  c.date = core::Moment{std::chrono::milliseconds(1'765'000'000'000 - id * 3'600'000)};
  return c;
}

TEST(ConversationRowDialup, TheRetroChromeDrawsFlatLinesWithSuffixesAndNoBadge) {
  ui::Harness h({420, 400});
  auto unread = std::make_shared<ConversationRow>(sample(1, "Ann Lee", true));
  unread->unreadCount = 100;
  unread->now = core::Moment{std::chrono::milliseconds(1'765'000'000'000)};
  auto draft = sample(2, "Bo Park", false);
  draft.draft = "call me\nlater";
  draft.error = true;
  auto drafted = std::make_shared<ConversationRow>(draft);
  drafted->now = unread->now;
  auto failed = sample(3, "Cleo", false);
  failed.error = true;
  auto failing = std::make_shared<ConversationRow>(failed);
  failing->summary = std::string("never shown beside a failure");
  failing->now = unread->now;
  auto summarised = std::make_shared<ConversationRow>(sample(4, "Dee", true));
  summarised->summary = std::string("They agreed on Friday");
  summarised->mentioned = true;
  summarised->selected = true;
  summarised->now = unread->now;
  auto column = std::make_shared<ui::Column>(ui::Children{unread, drafted, failing, summarised});
  column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  h.pump(bevelled(std::make_shared<ui::Align>(ui::Alignment{0, -1}, column)));
  h.settle();
  EXPECT_TRUE(h.byText("Ann Lee (100)").found());
  EXPECT_FALSE(h.byText("99+").found());
  EXPECT_TRUE(h.byText("Draft: ").found());
  EXPECT_TRUE(h.byText("call me later").found());
  EXPECT_TRUE(h.byText("Not sent").found());
  EXPECT_FALSE(h.byText("» never shown beside a failure").found());
  EXPECT_TRUE(h.byText("Dee (@)").found());
  EXPECT_TRUE(h.byText("» They agreed on Friday").found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_row_dialup.png"));
}

TEST(ConversationListDialup, ThePageIsTheChatListOnTheChrome) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>();
  sms.install(calls);
  for (std::int64_t id : {1, 2, 3})
    calls->threads()[id] = core::Json{{"id", id},
                                      {"date", 1'765'000'000'000 - id * 3'600'000},
                                      {"snippet", "hello"},
                                      {"unread", id == 1},
                                      {"people", core::Json::array({{{"name", id == 1   ? "Ann"
                                                                              : id == 2 ? "Bo"
                                                                                        : "Cy"},
                                                                     {"address", "+1"}}})}};
  ListNeighbours neighbours;
  ui::Harness h({420, 500});
  h.pump(bevelled(std::make_shared<ConversationsScreen>(sms, neighbours)));
  for (int i = 0; i < 6; ++i) {
    base::drain();
    h.pump();
  }
  h.settle();
  EXPECT_TRUE(h.byText("Chat List").found());
  EXPECT_FALSE(h.byText("Messages").found());
  EXPECT_TRUE(h.byText("Ann (new)").found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_dialup.png"));
}

TEST(ConversationRowFace, EveryRowShowsThePeoplesAvatarAtItsLooksSize) {
  auto group = sample(1, "", false);
  group.name.reset();
  group.people = {{"+15550101", "Dee", {}, {}}, {"+15550102", "Eli", {}, {}}};
  auto alone = sample(2, "", false);
  alone.name.reset();
  alone.people = {{"+15550103", "Fay", {}, {}}};
  auto nobody = sample(3, "Chess club", false);  // a space or an outside chat: no people of its own
  for (const bool retro : {false, true}) {
    ui::Harness h({420, 400});
    auto column = std::make_shared<ui::Column>(ui::Children{std::make_shared<ConversationRow>(group),
                                                            std::make_shared<ConversationRow>(alone),
                                                            std::make_shared<ConversationRow>(nobody)});
    column->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
    auto page = std::make_shared<ui::Align>(ui::Alignment{0, -1}, column);
    h.pump(retro ? bevelled(page) : settings::testing::themed(page));
    h.settle();
    auto faces = h.byType<Avatar>();
    ASSERT_EQ(faces.size(), 3u) << (retro ? "dial-up" : "normal");
    const double side = retro ? 24 : 48;
    for (auto* face : faces.elements)
      EXPECT_NEAR(face->globalRect().width, side, 0.5);
    EXPECT_EQ(dynamic_cast<const Avatar&>(faces.elements[0]->component()).people.size(), 2u)
        << "a group shows two faces";
    EXPECT_EQ(dynamic_cast<const Avatar&>(faces.elements[2]->component()).people.front().name, "Chess club");
  }
}

}  // namespace
}  // namespace doviridaz
