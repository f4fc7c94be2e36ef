#include "app/doviridaz/ui/composer/send_later.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/doviridaz/scheduled/scheduled.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/toast.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::utcMs;

struct SendLaterWords : testing::UtcTest {};

std::vector<std::string> labels(const std::vector<ScheduleSuggestion>& list) {
  std::vector<std::string> out;
  for (const auto& s : list)
    out.push_back(s.label);
  return out;
}

TEST_F(SendLaterWords, SuggestionsFollowTheHourAndTheWeekday) {
  // 2025-12-01 is a Monday.
  struct Case {
    const char* name;
    std::int64_t now;
    std::vector<std::string> offered;
    std::optional<std::int64_t> monday;
  } cases[] = {
      {"Monday 16:59",
       utcMs(2025, 12, 1, 16, 59),
       {"In 1 hour", "This evening", "Tomorrow morning"},
       std::nullopt},
      {"Monday 17:00", utcMs(2025, 12, 1, 17, 0), {"In 1 hour", "Tomorrow morning"}, std::nullopt},
      {"Thursday 08:00",
       utcMs(2025, 12, 4, 8, 0),
       {"In 1 hour", "This evening", "Tomorrow morning"},
       std::nullopt},
      {"Friday 10:00: three days on",
       utcMs(2025, 12, 5, 10, 0),
       {"In 1 hour", "This evening", "Tomorrow morning", "Monday morning"},
       utcMs(2025, 12, 8, 9, 0)},
      {"Saturday 20:00: two days on",
       utcMs(2025, 12, 6, 20, 0),
       {"In 1 hour", "Tomorrow morning", "Monday morning"},
       utcMs(2025, 12, 8, 9, 0)},
      {"Sunday 10:00: not tomorrow's, the one after",
       utcMs(2025, 12, 7, 10, 0),
       {"In 1 hour", "This evening", "Tomorrow morning", "Monday morning"},
       utcMs(2025, 12, 15, 9, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto list = scheduleSuggestions(c.now);
    EXPECT_EQ(labels(list), c.offered);
    if (c.monday) {
      EXPECT_EQ(list.back().at, *c.monday);
    }
  }
}

TEST_F(SendLaterWords, TimesOfEachSuggestion) {
  const auto list = scheduleSuggestions(utcMs(2025, 12, 1, 10, 37, 45) + 512);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].at, utcMs(2025, 12, 1, 11, 37)) << "the seconds dropped";
  EXPECT_EQ(list[1].at, utcMs(2025, 12, 1, 18, 0));
  EXPECT_EQ(list[2].at, utcMs(2025, 12, 2, 9, 0));
  // Late in the evening the hour runs into the next day, and December into January.
  const auto late = scheduleSuggestions(utcMs(2025, 12, 31, 23, 20));
  EXPECT_EQ(late[0].at, utcMs(2026, 1, 1, 0, 20));
  EXPECT_EQ(late[1].at, utcMs(2026, 1, 1, 9, 0));
}

TEST_F(SendLaterWords, WordsForASendTime) {
  const std::int64_t now = utcMs(2026, 1, 1, 8, 0);  // a Thursday
  struct Case {
    std::int64_t when;
    const char* words;
  } cases[] = {
      {utcMs(2026, 1, 1, 18, 0), "Today, 6:00 PM"},     {utcMs(2026, 1, 2, 9, 0), "Tomorrow, 9:00 AM"},
      {utcMs(2026, 1, 3, 0, 5), "Saturday, 12:05 AM"},  {utcMs(2026, 1, 7, 12, 30), "Wednesday, 12:30 PM"},
      {utcMs(2026, 1, 8, 9, 0), "Jan 8, 9:00 AM"},      {utcMs(2026, 3, 12, 18, 0), "Mar 12, 6:00 PM"},
      {utcMs(2025, 12, 31, 23, 0), "Dec 31, 11:00 PM"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scheduleWhen(c.when, now), c.words);
}

// The menu refuses with a sentence and stores nothing when there is no target or nothing but blanks.
TEST_F(SendLaterWords, TheMenuSaysWhyItRefuses) {
  ui::Harness h({420, 500});
  base::FakeClock clock(utcMs(2025, 12, 1, 10, 0));
  Scheduled store{clock, [](const ScheduledMessage&) -> base::Task<bool> { co_return true; }};
  ui::BuildContext* place = nullptr;
  auto here = std::make_shared<vendrel::BuildHere>([&place](ui::BuildContext& context) -> ui::Child {
    place = &context;
    return std::make_shared<ui::SizedBox>(420.0, 500.0);
  });
  h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelToastProvider>(here)));
  ASSERT_NE(place, nullptr);
  struct Case {
    const char* text;
    bool target;
    const char* said;
  } cases[] = {{"Later", false, "Messages here can't be scheduled."},
               {" \n\t ", true, "Write something to schedule it."},
               {"", false, "Messages here can't be scheduled."}};
  for (const auto& c : cases) {
    SendMenu menu;
    menu.text = c.text;
    if (c.target) menu.target = ScheduleTarget{"text", "+15550101", "Ann"};
    menu.store = &store;
    menu.clock = &clock;
    bool emptied = false;
    menu.onScheduled = [&emptied] { emptied = true; };
    openSendMenu(*place, std::move(menu));
    h.pump();
    EXPECT_TRUE(h.byText(c.said).found()) << c.text;
    EXPECT_FALSE(h.byText("Send later").found());
    EXPECT_FALSE(emptied);
    h.advance(ui::ms(6000));
  }
  EXPECT_TRUE(store.messages().empty());
}

// A picked time goes through the same scheduling as a suggestion; a page that comes back empty stores
// nothing.
TEST_F(SendLaterWords, APickedTimeIsScheduledAndABackOutIsNot) {
  ui::Harness h({420, 600});
  base::FakeClock clock(utcMs(2025, 12, 1, 10, 0));
  Scheduled store{clock, [](const ScheduledMessage&) -> base::Task<bool> { co_return true; }};
  ui::BuildContext* place = nullptr;
  auto here = std::make_shared<vendrel::BuildHere>([&place](ui::BuildContext& context) -> ui::Child {
    place = &context;
    return std::make_shared<ui::SizedBox>(420.0, 600.0);
  });
  h.pump(settings::testing::themed(std::make_shared<vendrel::VendrelToastProvider>(here)));
  for (std::optional<std::int64_t> answer :
       {std::optional<std::int64_t>(), std::optional(utcMs(2025, 12, 3, 14, 15))}) {
    SendMenu menu;
    menu.text = "See you";
    menu.target = ScheduleTarget{"text", "+15550101", "Ann"};
    menu.store = &store;
    menu.clock = &clock;
    menu.shown = [] { return true; };
    menu.pickTime = [answer](ui::BuildContext&, std::optional<std::int64_t> from,
                             std::function<void(std::optional<std::int64_t>)> done) {
      EXPECT_FALSE(from);
      done(answer);
    };
    openSendMenu(*place, std::move(menu));
    h.pump();
    h.settle();
    ASSERT_TRUE(h.byKey(ui::Key("choice-Pick a time…")).found());
    h.tap(h.byKey(ui::Key("choice-Pick a time…")));
    h.settle();
    h.advance(ui::ms(400));
  }
  ASSERT_EQ(store.messages().size(), 1u);
  EXPECT_EQ(store.messages().front().at, utcMs(2025, 12, 3, 14, 15));
  EXPECT_TRUE(h.byText("Scheduled for Wednesday, 2:15 PM").found());
}

}  // namespace
}  // namespace doviridaz
