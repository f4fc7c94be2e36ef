#include "app/doviridaz/snoozed/snoozed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>

#include "app/doviridaz/snoozed/snooze_choices.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"

namespace doviridaz {
namespace {

using testing::localMs;
using testing::MapChoices;

class SnoozedTest : public ::testing::Test {
 protected:
  base::FakeClock clock;
  MapChoices store;
  Snoozed snoozed{clock};
  std::vector<std::string> woke;
  void SetUp() override {
    snoozed.woke = [this](const std::string& key, const std::string& title) {
      woke.push_back(key + " " + title);
    };
    snoozed.wokeMessage = [this](const std::string& chat, const std::string& id, const std::string&,
                                 const std::string& words) { woke.push_back(chat + " " + id + " " + words); };
  }
};

TEST_F(SnoozedTest, AChatWakesWithinARoundAndStaysWokenUntilOpened) {
  snoozed.start(store);
  const auto key = Snoozed::text(1);
  snoozed.snooze(key, clock.epochMs() - 1, "Ann");
  EXPECT_TRUE(snoozed.hides(key));
  EXPECT_EQ(snoozed.count(), 1);
  clock.advance(base::Millis(30000));
  EXPECT_EQ(woke, (std::vector<std::string>{"text:1 Ann"}));
  EXPECT_FALSE(snoozed.hides(key));
  EXPECT_TRUE(snoozed.woken(key));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  const int writes = store.writes;
  snoozed.opened(Snoozed::text(2));  // never woken: nothing written
  EXPECT_EQ(store.writes, writes);
  snoozed.opened(key);
  EXPECT_FALSE(snoozed.woken(key));
  clock.advance(base::Millis(60000));
  EXPECT_EQ(woke.size(), 1u);
}

TEST_F(SnoozedTest, AStopLetsGoOfTheSettingsAndAStartAgainReadsItsOwn) {
  snoozed.start(store);
  const auto key = Snoozed::text(1);
  snoozed.snooze(key, clock.epochMs() + 600000, "Ann");
  snoozed.stop();
  EXPECT_FALSE(snoozed.hides(key));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  const auto kept = store.values;
  clock.advance(base::Millis(120000));
  EXPECT_TRUE(woke.empty());
  snoozed.stop();  // a second stop does nothing

  MapChoices other;
  snoozed.start(other);
  EXPECT_EQ(snoozed.count(), 0);
  snoozed.start(store);  // already started: stays on the other store
  EXPECT_EQ(snoozed.count(), 0);
  snoozed.stop();
  snoozed.start(store);
  EXPECT_TRUE(snoozed.hides(key));
  EXPECT_EQ(store.values, kept);
}

TEST_F(SnoozedTest, MessagesBecomeRemindersOfTheirChatOnly) {
  snoozed.start(store);
  const auto due = clock.epochMs() + 1000;
  snoozed.snoozeMessage("text:1", "7", due, "Ann", "see you");
  snoozed.snoozeMessage("text:12", "8", due, "Bo", "other");
  EXPECT_EQ(snoozed.messageUntil("text:1", "7"), due);
  clock.advance(base::Millis(30000));
  EXPECT_EQ(snoozed.remindersIn("text:1"),
            (std::vector<Snoozed::Reminder>{{clock.epochMs(), "7", "see you"}}));
  EXPECT_TRUE(snoozed.woken("text:1"));
  EXPECT_EQ(woke.size(), 2u);
  EXPECT_EQ(clock.pendingTimers(), 0u);  // reminders alone keep no timer
  snoozed.snoozeMessage("text:1", "7", clock.epochMs() + 99999, "Ann", "see you");
  EXPECT_TRUE(snoozed.remindersIn("text:1").empty());
  snoozed.dismiss("text:12", "8");
  EXPECT_TRUE(snoozed.remindersIn("text:12").empty());
}

TEST_F(SnoozedTest, StoredFormRoundTripsAndSkipsBadEntries) {
  store.values["snoozed"] =
      R"({"u":{"space:r":{"at":99999999999999,"t":5},"text:3":{"at":"soon","t":"x"}},"w":["text:4",7],)"
      R"("m":{"text:1#2":{"at":99999999999999,"t":"A","x":"hi"}}})";
  snoozed.start(store);
  EXPECT_TRUE(snoozed.hides("space:r"));
  EXPECT_FALSE(snoozed.hides("text:3"));
  EXPECT_TRUE(snoozed.woken("text:4"));
  snoozed.unsnooze("space:r");
  EXPECT_EQ(store.values["snoozed"],
            R"({"u":{},"w":["text:4"],"m":{"text:1#2":{"at":99999999999999,"t":"A","x":"hi"}}})");
  snoozed.requestShow("text:1#2");
  EXPECT_EQ(snoozed.takeShow("text:12"), std::nullopt);
  EXPECT_EQ(snoozed.takeShow("text:1"), "2");
  EXPECT_EQ(snoozed.takeShow("text:1"), std::nullopt);
}

TEST_F(SnoozedTest, NothingIsWrittenBeforeStart) {
  snoozed.snooze("text:1", 1, "A");
  EXPECT_TRUE(store.values.empty());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(SnoozeChoices, ByTimeOfDayAndWeekday) {
  InZone zone("UTC");
  constexpr std::int64_t hour = 3600000;
  // 2024-01-08 is a Monday.
  const auto mondayLate = localMs(2024, 1, 8, 16, 59);
  const auto choices = snoozeChoices(mondayLate);
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_EQ(choices[0], (SnoozeChoice{mondayLate + hour, "For an hour"}));
  EXPECT_EQ(choices[1].at, mondayLate + 3 * hour);
  EXPECT_EQ(choices[2], (SnoozeChoice{localMs(2024, 1, 8, 18, 0), "Until this evening (6 PM)"}));
  EXPECT_EQ(choices[3].at, localMs(2024, 1, 9, 9, 0));
  EXPECT_EQ(choices[4], (SnoozeChoice{localMs(2024, 1, 15, 9, 0), "Until next week (Monday, 9 AM)"}));
  EXPECT_EQ(snoozeChoices(localMs(2024, 1, 8, 17, 0)).size(), 4u);
  EXPECT_EQ(snoozeChoices(localMs(2024, 1, 7, 10, 0)).back().at, localMs(2024, 1, 8, 9, 0));  // a Sunday
}

TEST(SnoozeChoices, ElapsedHoursOnTheDayTheClockChanges) {
  InZone zone("Europe/Berlin");
  const auto choices = snoozeChoices(localMs(2024, 3, 31, 10, 0));
  ASSERT_EQ(choices.size(), 5u);
  EXPECT_EQ(choices[2].at, localMs(2024, 3, 31, 19, 0));
}

}  // namespace
}  // namespace doviridaz
