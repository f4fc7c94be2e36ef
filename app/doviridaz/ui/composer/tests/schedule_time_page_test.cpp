#include "app/doviridaz/ui/composer/schedule_time_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::utcMs;

struct TimePageTest : testing::UtcTest {
  ui::Harness h{{420, 760}};
  std::unique_ptr<base::FakeClock> clock;
  std::vector<std::optional<std::int64_t>> answers;
  bool dark = false;

  // A page that opens the time page at once, as the send-later menu does.
  void open(std::int64_t now, std::optional<std::int64_t> from = std::nullopt) {
    clock = std::make_unique<base::FakeClock>(now);
    base::Clock* c = clock.get();
    auto home = std::make_shared<ui::PageRoute>([this, c, from](ui::BuildContext&) -> ui::Child {
      return std::make_shared<vendrel::BuildHere>([this, c, from](ui::BuildContext& context) -> ui::Child {
        auto opener = std::make_shared<vendrel::VendrelPressable>(
            [](ui::BuildContext&, const vendrel::PressState&) -> ui::Child {
              return std::make_shared<ui::SizedBox>(100.0, 40.0);
            });
        ui::BuildContext* place = &context;
        opener->onTap = [this, place, c, from] {
          pickScheduleTime(
              *place, from, [this](std::optional<std::int64_t> t) { answers.push_back(t); }, c);
        };
        opener->key = ui::Key("opener");
        return std::make_shared<ui::Align>(ui::Alignment::topLeft(), opener);
      });
    });
    h.pump(settings::testing::themed(std::make_shared<ui::Navigator>(home), dark));
    h.tap(h.byKey(ui::Key("opener")));
    h.settle();
  }
  bool selected(int day) {
    auto f = h.byKey(ui::Key("schedule-day-" + std::to_string(day)));
    return f.found() &&
           static_cast<const vendrel::VendrelPressable&>(f.first().component()).selected.value_or(false);
  }
  void tap(const std::string& key) {
    h.tap(h.byKey(ui::Key(key)));
    h.settle();
  }
};

TEST(ScheduleTimeWords, DayLabelsHoursAndTheStart) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::int64_t friday = utcMs(2025, 12, 19, 10, 7);
  EXPECT_EQ(ScheduleTimePage::dayLabel(friday, 0), "Today");
  EXPECT_EQ(ScheduleTimePage::dayLabel(friday, 1), "Tomorrow");
  EXPECT_EQ(ScheduleTimePage::dayLabel(friday, 2), "Sun 21");
  EXPECT_EQ(ScheduleTimePage::dayLabel(friday, 7), "Fri 26");
  EXPECT_EQ(ScheduleTimePage::dayLabel(utcMs(2025, 12, 30, 8, 0), 3), "Fri 2") << "into the next month";
  EXPECT_EQ(ScheduleTimePage::hourWords(utcMs(2025, 12, 19, 15, 0)), "3 PM");
  EXPECT_EQ(ScheduleTimePage::hourWords(utcMs(2025, 12, 19, 0, 30)), "12 AM");
  EXPECT_EQ(ScheduleTimePage::hourWords(utcMs(2025, 12, 19, 12, 0)), "12 PM");
  EXPECT_EQ(ScheduleTimePage::nextWholeHour(utcMs(2025, 12, 19, 23, 20)), utcMs(2025, 12, 20, 0, 0));
  EXPECT_EQ(ScheduleTimePage::nextWholeHour(utcMs(2025, 12, 19, 10, 7)), utcMs(2025, 12, 19, 11, 0));
}

TEST_F(TimePageTest, OpenedLateItStartsAtMidnightWithTomorrowChosen) {
  open(utcMs(2025, 12, 19, 23, 20));
  ASSERT_TRUE(h.byText("Pick a time").found());
  EXPECT_TRUE(selected(1));
  EXPECT_FALSE(selected(0));
  EXPECT_TRUE(h.byText("12 AM").found());
  EXPECT_TRUE(h.byText(":00").found());
  EXPECT_TRUE(h.byText("Sends Tomorrow, 12:00 AM").found());
}

TEST_F(TimePageTest, MinutesStepByFiveWithoutRounding) {
  open(utcMs(2025, 12, 19, 9, 0), utcMs(2025, 12, 19, 10, 7));
  tap("schedule-minute-more");
  EXPECT_TRUE(h.byText(":12").found());
  tap("schedule-minute-less");
  tap("schedule-minute-less");
  EXPECT_TRUE(h.byText(":02").found());
  tap("schedule-hour-less");
  EXPECT_TRUE(h.byText("9 AM").found());
  EXPECT_TRUE(h.byText("Sends Today, 9:02 AM").found());
}

TEST_F(TimePageTest, APassedTimeCannotBeScheduled) {
  // At 23:58 the page starts at midnight; five minutes back is 23:55, already gone.
  open(utcMs(2025, 12, 19, 23, 58));
  tap("schedule-minute-less");
  EXPECT_TRUE(h.byText(":55").found());
  EXPECT_TRUE(selected(0)) << "crossing midnight moved the date back";
  EXPECT_TRUE(h.byText("That time has passed. Pick a later one.").found());
  tap("schedule-confirm");
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(h.byText("Pick a time").found()) << "still open";
  tap("schedule-minute-more");
  tap("schedule-confirm");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], utcMs(2025, 12, 20, 0, 0));
  EXPECT_FALSE(h.byText("Pick a time").found());
}

TEST_F(TimePageTest, AChipKeepsTheHourAndBackingOutAnswersNothing) {
  open(utcMs(2025, 12, 19, 9, 0), utcMs(2025, 12, 19, 15, 30));
  tap("schedule-day-7");
  EXPECT_TRUE(selected(7));
  EXPECT_TRUE(h.byText("Sends Dec 26, 3:30 PM").found());
  // A week and a day ahead: no chip is chosen.
  for (int i = 0; i < 24; ++i)
    tap("schedule-hour-more");
  for (int d = 0; d < 8; ++d)
    EXPECT_FALSE(selected(d)) << d;
  EXPECT_TRUE(h.byText("Sends Dec 27, 3:30 PM").found());
  auto* nav = ui::Navigator::maybeOf(h.byText("Pick a time").first());
  ASSERT_NE(nav, nullptr);
  nav->maybePop();
  h.settle();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0]);
}

TEST_F(TimePageTest, Pictures) {
  for (bool d : {false, true}) {
    for (double width : {420.0, 1000.0}) {
      dark = d;
      answers.clear();
      h.resize({width, 760});
      open(utcMs(2025, 12, 19, 10, 7));
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/schedule_time_" + (d ? "dark_" : "light_") +
                             (width > 800 ? "wide" : "narrow") + ".png"));
      h.pump(std::make_shared<ui::SizedBox>(1, 1));
    }
  }
}

}  // namespace
}  // namespace doviridaz
