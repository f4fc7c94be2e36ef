#pragma once

// Shared by the doviridaz tests: the settings store kept in a map, wall-clock times as the clocks count them,
// and a fixture that runs in UTC.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/doviridaz/message/choice_store.h"

namespace doviridaz::testing {

// The settings store in memory; `writes` counts what was set.
struct MapChoices : ChoiceStore {
  std::map<std::string, std::string, std::less<>> values;
  int writes = 0;
  std::string choice(std::string_view key, std::string_view fallback) const override {
    auto it = values.find(key);
    return it == values.end() ? std::string(fallback) : it->second;
  }
  void set(std::string_view key, std::string_view value) override {
    values[std::string(key)] = value;
    ++writes;
  }
};

inline std::tm calendar(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

// Milliseconds of a UTC date and time, whatever zone the test runs in.
inline std::int64_t utcMs(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm tm = calendar(year, month, day, hour, minute, second);
  return static_cast<std::int64_t>(timegm(&tm)) * 1000;
}

// Milliseconds of a date and time in the zone TZ names, summer time as that zone has it on the day.
inline std::int64_t localMs(int year, int month, int day, int hour, int minute) {
  std::tm tm = calendar(year, month, day, hour, minute);
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// Runs its tests in UTC, so the days and hours they name are the ones shown.
struct UtcTest : ::testing::Test {
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

}  // namespace doviridaz::testing
