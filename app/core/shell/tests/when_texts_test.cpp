#include "app/core/shell/when_texts.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>

namespace core {
namespace {

using when::Micros;

// Local times in a fixed zone, so the tests do not follow the machine's.
class WhenTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
    when::useLanguage("en");
  }
  void TearDown() override {
    when::useLanguage("");
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
  }
  // Berlin is UTC+1 in winter and UTC+2 in summer; the tests use winter dates.
  static Micros at(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour - 1;
    tm.tm_min = minute;
    return static_cast<Micros>(timegm(&tm)) * 1'000'000;
  }
};

TEST_F(WhenTexts, ClockIsTwelveHour) {
  EXPECT_EQ(when::clock(at(2024, 1, 10, 0, 0)), "12:00 AM");
  EXPECT_EQ(when::clock(at(2024, 1, 10, 0, 5)), "12:05 AM");
  EXPECT_EQ(when::clock(at(2024, 1, 10, 12, 0)), "12:00 PM");
  EXPECT_EQ(when::clock(at(2024, 1, 10, 13, 7)), "1:07 PM");
  EXPECT_EQ(when::clock(at(2024, 1, 10, 23, 59)), "11:59 PM");
}

TEST_F(WhenTexts, ListWhenByDistance) {
  Micros now = at(2024, 3, 12, 10, 0);  // a Tuesday
  EXPECT_EQ(when::listWhen(at(2024, 3, 12, 18, 30), now), "6:30 PM");
  EXPECT_EQ(when::listWhen(at(2024, 3, 20, 8, 0), now), "8:00 AM");
  EXPECT_EQ(when::listWhen(at(2024, 3, 11, 23, 59), now), "Yesterday");
  EXPECT_EQ(when::listWhen(at(2024, 3, 6, 9, 0), now), "Wed");
  EXPECT_EQ(when::listWhen(at(2024, 3, 5, 9, 0), now), "Mar 5");
  EXPECT_EQ(when::listWhen(at(2005, 2, 5, 9, 0), now), "2/5/5");
  EXPECT_EQ(when::listWhen(at(2023, 12, 31, 9, 0), now), "12/31/23");
}

TEST_F(WhenTexts, MessageWhenAndDayHeading) {
  Micros now = at(2024, 3, 12, 10, 0);
  EXPECT_EQ(when::messageWhen(at(2024, 3, 12, 9, 5), now), "9:05 AM");
  EXPECT_EQ(when::messageWhen(at(2024, 3, 11, 13, 7), now), "Mar 11 \u00b7 1:07 PM");
  EXPECT_EQ(when::messageWhen(at(2023, 3, 5, 13, 7), now), "Mar 5, 2023 \u00b7 1:07 PM");
  EXPECT_EQ(when::dayHeading(at(2024, 3, 12, 1, 0), now), "Today");
  EXPECT_EQ(when::dayHeading(at(2024, 3, 11, 1, 0), now), "Yesterday");
  EXPECT_EQ(when::dayHeading(at(2024, 3, 7, 1, 0), now), "Thursday");
  EXPECT_EQ(when::dayHeading(at(2024, 3, 5, 1, 0), now), "Tue, Mar 5");
  EXPECT_EQ(when::dayHeading(at(2023, 3, 5, 1, 0), now), "Mar 5, 2023");
}

TEST_F(WhenTexts, NamesFollowTheInterfaceLanguage) {
  when::useLanguage("de");
  EXPECT_EQ(when::dayHeading(at(2024, 3, 7, 1, 0), at(2024, 3, 12, 10, 0)), "Donnerstag");
  when::useLanguage("en");
}

TEST(Hues, LastTenLettersAndDigits) {
  EXPECT_EQ(when::hueFor(""), "blue");
  EXPECT_EQ(when::hueFor("+-@ "), "blue");
  EXPECT_EQ(when::hueFor("xx-0123456789"), when::hueFor("0123456789"));
  EXPECT_EQ(when::hueFor("a-b"), when::hueFor("ab"));
  // h = 97 * 31 + 98 = 3105; 3105 mod 12 = 9.
  EXPECT_EQ(when::shortIdHash("ab"), 3105u);
  EXPECT_EQ(when::hueFor("ab"), "mint");
}

TEST(NameTexts, ExactWording) {
  EXPECT_EQ(
      friendNameChangedHint("@kim"),
      "If @kim changed or gave up their username, that's why. You're still talking to the @kim you added.");
  EXPECT_EQ(friendNameChangedWords("kim", "Kim Lee"),
            "@kim now belongs to another account on the relay. If Kim changed or gave up their username, "
            "that's why. "
            "You're still talking to the Kim Lee you added.");
  EXPECT_EQ(nameNoticeWords({"me", NameKind::told}, std::nullopt),
            "A friend's app saw the relay give your username @me to another account. Settings \u203a Routes "
            "says why "
            "that can happen.");
  EXPECT_EQ(nameNoticeWords({"me", NameKind::old}, std::nullopt),
            "@me is still held by this device's old key. Settings \u203a Routes says more.");
  EXPECT_EQ(ownNameWords({"me", NameKind::contradicts}),
            "The relay says @me is yours, yet gives it to another account when others ask");
}

}  // namespace
}  // namespace core
