#include "app/doviridaz/ui/rail/chat_rail_model.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

// A reversed list of rows 40 pixels high; pixels count from the newest end.
struct FakeList : RailList {
  int rows = 100;
  double rowHeight = 40;
  double pixelsNow = 0;
  double view = 600;
  bool isScrolling = false;
  bool anchored = false;
  bool selfAnchor = false;
  bool isStrayed = false;
  int releases = 0;
  int stops = 0;
  struct Held {
    int row;
    double shift;
    double point;
  };
  std::vector<Held> holds;

  bool attached() const override { return true; }
  bool hasPosition() const override { return true; }
  double pixels() const override { return pixelsNow; }
  std::optional<double> maxExtent() const override { return std::max(0.0, rows * rowHeight - view); }
  double viewport() const override { return view; }
  bool scrolling() const override { return isScrolling; }
  std::optional<std::pair<double, double>> visibleRows() const override {
    return std::make_pair(pixelsNow / rowHeight, (pixelsNow + view) / rowHeight);
  }
  double placeOf(int row, double point) const override {
    return std::clamp(row * rowHeight + point * rowHeight - view / 2, 0.0, *maxExtent());
  }
  void hold(int row, double shift, double point) override {
    holds.push_back({row, shift, point});
    pixelsNow = std::clamp(placeOf(row, point) + shift, 0.0, *maxExtent());
    anchored = true;
  }
  bool holdsAnchor() const override { return anchored; }
  bool selfAnchored() const override { return selfAnchor; }
  bool strayed() const override { return isStrayed; }
  void release() override {
    ++releases;
    anchored = false;
  }
  void scrollBy(double delta) override { pixelsNow += delta; }
  void stop() override { ++stops; }
};

std::vector<RailMark> marksOf(int n, std::int64_t newest = 10'000'000) {
  std::vector<RailMark> marks;
  for (int i = 0; i < n; ++i)
    marks.push_back(
        {newest - i * 60'000, i % 2 ? "me" : "+15550001", i % 2 == 1, "m" + std::to_string(i), false});
  return marks;
}

// The y at which mark i rests on the track.
double restingY(const ChatRailModel& rail, int i, double offset) {
  return rail.height() - (i + 0.5) * rail::kPitch + offset;
}

void settle(ChatRailModel& rail) {
  for (int i = 0; i < 200 && rail.moving(); ++i)
    rail.advance(0.016);
}

TEST(ChatRailModel, ShowsOnlyForTwelveMarksInAListThatScrollsMoreThanForty) {
  struct Case {
    int marks;
    double scrolls;
    bool shows;
  };
  for (const auto& c : std::vector<Case>{{11, 1000, false}, {12, 40, false}, {12, 41, true}}) {
    FakeList list;
    list.rows = 1;
    list.rowHeight = c.scrolls + list.view;
    ChatRailModel rail(list);
    rail.setMarks(marksOf(c.marks), 0);
    EXPECT_EQ(rail.measure(), c.shows);
    EXPECT_EQ(rail.shows(), c.shows) << c.marks << " marks, " << c.scrolls;
  }
}

TEST(ChatRailModel, TrackHeightIsAMultipleOfSixUpTo678) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(30), 0);
  EXPECT_DOUBLE_EQ(rail.layout(500), 450);
  EXPECT_DOUBLE_EQ(rail.layout(1000), 678);
}

TEST(ChatRailModel, FewTicksAreCentredAndNeverScroll) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(30), 0);
  rail.layout(500);
  EXPECT_EQ(rail.ends(), std::make_pair(-135.0, -135.0));
  EXPECT_DOUBLE_EQ(rail.place().offset, -135);
  list.pixelsNow = 2000;
  EXPECT_DOUBLE_EQ(rail.place().offset, -135);
}

TEST(ChatRailModel, ATapJumpsToTheMiddleOfThatMarksRowUnlessItStopsAFling) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(30), 2);
  rail.layout(500);
  const double offset = rail.place().offset;
  rail.fingerDown();
  rail.tap(restingY(rail, 7, offset));
  settle(rail);
  ASSERT_FALSE(list.holds.empty());
  EXPECT_EQ(list.holds.back().row, 9);
  EXPECT_DOUBLE_EQ(list.holds.back().point, 0.5);
  EXPECT_DOUBLE_EQ(list.holds.back().shift, 0);
  EXPECT_FALSE(rail.target());

  FakeList flinging;
  flinging.isScrolling = true;
  ChatRailModel other(flinging);
  other.setMarks(marksOf(30), 0);
  other.layout(500);
  other.fingerDown();
  other.tap(restingY(other, 7, other.place().offset));
  EXPECT_EQ(flinging.stops, 1);
  EXPECT_TRUE(flinging.holds.empty());
}

TEST(ChatRailModel, AMousePressGripsAndGoesThereAndStaysWhenReleasedStill) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  const double offset = rail.place().offset;
  rail.setMouseDown(true);
  rail.take(false, restingY(rail, 40, offset));
  EXPECT_TRUE(rail.gripped());
  ASSERT_FALSE(list.holds.empty());
  EXPECT_EQ(list.holds.back().row, 40);
  rail.mouseUp(std::nullopt);
  settle(rail);
  EXPECT_EQ(list.holds.back().row, 40);
  EXPECT_FALSE(rail.gripped());
  EXPECT_FALSE(rail.target());
}

TEST(ChatRailModel, MovingTheGripSixtyPixelsUpGoesTenMessagesOlder) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  const double y = restingY(rail, 40, rail.place().offset);
  rail.setMouseDown(true);
  rail.take(false, y);
  rail.draw(false, y - 60);
  EXPECT_DOUBLE_EQ(*rail.gripPosition(), 50);
  rail.mouseUp(std::nullopt);
  EXPECT_DOUBLE_EQ(*rail.target(), 50);
  settle(rail);
  EXPECT_EQ(list.holds.back().row, 50);
}

TEST(ChatRailModel, RollingSpeedNearTheEnds) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(400), 0);
  rail.layout(500);
  const double height = rail.height();
  struct Case {
    double y;
    double speed;
  };
  for (const auto& c : std::vector<Case>{
           {18, 31.5}, {0, 90}, {-30, 240}, {200, 0}, {height - 18, -31.5}, {height + 30, -240}}) {
    ChatRailModel grip(list);
    grip.setMarks(marksOf(400), 0);
    grip.layout(500);
    grip.take(true, 200);  // a long press rolls at once
    grip.draw(true, c.y);
    EXPECT_NEAR(grip.rollBy(), c.speed, 1e-9) << c.y;
  }
}

TEST(ChatRailModel, AMouseGripRollsOnlyAfterItsFirst300Milliseconds) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(400), 0);
  rail.layout(500);
  rail.setMouseDown(true);
  rail.take(false, 10);
  EXPECT_EQ(rail.rollBy(), 0);
  rail.advance(0.2);
  const double before = *rail.gripPosition();
  EXPECT_EQ(rail.rollBy(), 0);
  rail.advance(0.1);
  EXPECT_GT(rail.rollBy(), 0);
  rail.advance(0.1);
  EXPECT_GT(*rail.gripPosition(), before) << "rolls towards older messages";
}

TEST(ChatRailModel, NewMessagesWhileGrippedKeepTheSameMessageUnderThePointer) {
  FakeList list;
  ChatRailModel rail(list);
  auto marks = marksOf(200);
  rail.setMarks(marks, 0);
  rail.layout(500);
  rail.take(true, restingY(rail, 40, rail.place().offset));
  const double before = *rail.gripPosition();
  for (int i = 0; i < 3; ++i)
    marks.insert(marks.begin(), RailMark{20'000'000 + i, "+15550002", false, "new", false});
  rail.setMarks(marks, 0);
  rail.layout(500);
  EXPECT_DOUBLE_EQ(*rail.gripPosition(), before + 3);
}

TEST(ChatRailModel, AFarJumpSlidesTheLast360PixelsAndANearOneDoesNot) {
  FakeList list;
  list.rows = 200;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  rail.goTo(list.placeOf(50, 0.5) > 2000 ? 50 : 80);  // 2000+ pixels away from the newest end
  ASSERT_FALSE(list.holds.empty());
  EXPECT_DOUBLE_EQ(std::abs(list.holds.front().shift), 360);
  settle(rail);
  EXPECT_DOUBLE_EQ(list.holds.back().shift, 0);

  FakeList near;
  near.pixelsNow = near.placeOf(30, 0.5) + 0.5;
  ChatRailModel other(near);
  other.setMarks(marksOf(100), 0);
  other.layout(500);
  other.goTo(30);
  settle(other);
  for (const auto& held : near.holds)
    EXPECT_DOUBLE_EQ(held.shift, 0);
}

TEST(ChatRailModel, ScrollingDuringASlideAbandonsTheJump) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  rail.goTo(80);
  rail.advance(0.05);
  list.isStrayed = true;
  const auto holds = list.holds.size();
  rail.advance(0.05);
  EXPECT_FALSE(rail.target());
  EXPECT_EQ(list.holds.size(), holds);
}

TEST(ChatRailModel, AJumpEndingAtTheNewestEndLetsTheListFollowAgain) {
  FakeList list;
  list.pixelsNow = 800;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  rail.goTo(0);
  settle(rail);
  EXPECT_DOUBLE_EQ(list.pixelsNow, 0);
  EXPECT_EQ(list.releases, 1);
}

TEST(ChatRailModel, ReducedMotionSwellsAndJumpsAtOnce) {
  FakeList list;
  list.pixelsNow = 800;
  ChatRailModel rail(list);
  rail.reduceMotion = true;
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  rail.aim(100.0);
  ASSERT_TRUE(rail.swell());
  EXPECT_DOUBLE_EQ(rail.swell()->amount, 1);
  rail.aim(std::nullopt);
  EXPECT_FALSE(rail.swell());
  rail.goTo(60);
  EXPECT_DOUBLE_EQ(list.holds.back().shift, 0);
  EXPECT_FALSE(rail.moving());
}

TEST(ChatRailModel, TheSwellEasesInAndFadesOut) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  rail.aim(100.0);
  EXPECT_DOUBLE_EQ(rail.swell()->amount, 0);
  settle(rail);
  EXPECT_DOUBLE_EQ(rail.swell()->amount, 1);
  EXPECT_DOUBLE_EQ(rail.swell()->y, 100);
  rail.aim(std::nullopt);
  settle(rail);
  EXPECT_FALSE(rail.swell());
}

TEST(ChatRailModel, AnotherConversationClearsGripTargetAndOffset) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setSpot("sms:1");
  rail.setMarks(marksOf(200), 0);
  rail.layout(500);
  rail.take(true, 200);
  rail.draw(true, 150);
  rail.setSpot("sms:2");
  EXPECT_FALSE(rail.gripped());
  EXPECT_FALSE(rail.target());
  list.pixelsNow = 0;
  EXPECT_DOUBLE_EQ(rail.place().offset, 0);
}

TEST(ChatRailModel, HidingTheRailLetsEverythingGo) {
  FakeList list;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.measure();
  rail.layout(500);
  rail.aim(120.0);
  rail.take(true, 200);
  rail.setMarks(marksOf(5), 0);
  EXPECT_TRUE(rail.measure());
  EXPECT_FALSE(rail.shows());
  EXPECT_FALSE(rail.gripped());
  EXPECT_FALSE(rail.swell());
  EXPECT_FALSE(rail.target());
}

TEST(ChatRailModel, WheelScrollsTheListTheWayTheWheelDoesOverIt) {
  FakeList list;
  list.pixelsNow = 500;
  ChatRailModel rail(list);
  rail.setMarks(marksOf(200), 0);
  rail.wheel(30);
  EXPECT_DOUBLE_EQ(list.pixelsNow, 470);
  rail.take(true, 100);
  const double held = list.pixelsNow;
  rail.wheel(30);
  EXPECT_DOUBLE_EQ(list.pixelsNow, held) << "not while gripped";
}

}  // namespace
}  // namespace doviridaz
