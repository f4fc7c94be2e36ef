#include "app/core/records/read_rules.h"

#include <gtest/gtest.h>

#include "app/core/records/shape_error.h"

namespace core {
namespace {

TEST(ReadRules, MissingAndNullCountAsMissing) {
  const Json map = {{"a", nullptr}, {"b", "x"}};
  EXPECT_EQ(stringOr(map, "a", "d"), "d");
  EXPECT_EQ(stringOr(map, "missing"), "");
  EXPECT_EQ(optionalString(map, "b"), "x");
  EXPECT_FALSE(optionalWhole(map, "a").has_value());
}

TEST(ReadRules, BooleansAreExact) {
  const Json map = {{"t", true}, {"f", false}, {"s", "true"}, {"n", 1}};
  EXPECT_TRUE(exactlyTrue(map, "t"));
  EXPECT_FALSE(exactlyTrue(map, "s"));
  EXPECT_FALSE(exactlyTrue(map, "n"));
  EXPECT_FALSE(unlessExactlyFalse(map, "f"));
  EXPECT_TRUE(unlessExactlyFalse(map, "s"));
  EXPECT_TRUE(unlessExactlyFalse(map, "missing"));
}

TEST(ReadRules, NumbersAreCutTowardZeroAndClamped) {
  struct Case {
    Json value;
    std::int64_t whole;
  } cases[] = {{7.9, 7},          {-7.9, -7},         {1500.6, 1500},
               {1e30, INT64_MAX}, {-1e30, INT64_MIN}, {Json(18446744073709551615ULL), INT64_MAX}};
  for (const auto& c : cases)
    EXPECT_EQ(wholeOf(c.value), c.whole) << c.value.dump();
}

TEST(ReadRules, WrongTypesFail) {
  const Json map = {{"s", 5}, {"n", "5"}};
  EXPECT_THROW(stringOr(map, "s"), ShapeError);
  EXPECT_THROW(optionalWhole(map, "n"), ShapeError);
  EXPECT_THROW(requiredWhole(map, "missing"), ShapeError);
}

TEST(ReadRules, DatesBeyondTheCalendarFail) {
  EXPECT_EQ(epochMsOf(requiredMoment(Json{{"d", 8'640'000'000'000'000}}, "d")), 8'640'000'000'000'000);
  EXPECT_THROW(requiredMoment(Json{{"d", 8'640'000'000'000'001}}, "d"), ShapeError);
  EXPECT_THROW(requiredMoment(Json{{"d", -1e300}}, "d"), ShapeError);
}

TEST(ReadRules, TextForms) {
  EXPECT_EQ(textForm(Json(3)), "3");
  EXPECT_EQ(textForm(Json(2.0)), "2.0");
  EXPECT_EQ(textForm(Json(2.5)), "2.5");
  EXPECT_EQ(textForm(Json(nullptr)), "null");
  EXPECT_EQ(textForm(Json("x")), "x");
  EXPECT_EQ(textForm(Json(true)), "true");
}

}  // namespace
}  // namespace core
