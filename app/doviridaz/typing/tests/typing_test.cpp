#include "app/doviridaz/typing/typing.h"

#include <gtest/gtest.h>

#include "app/doviridaz/typing/typing_dots.h"
#include "app/doviridaz/typing/typing_out.h"

namespace doviridaz {
namespace {

class TypingTest : public ::testing::Test {
 protected:
  base::FakeClock clock;
  Typing typing{clock};
  int changes = 0;
  core::Notifier::Listening listening = typing.listen([this] { ++changes; });
};

TEST_F(TypingTest, ReportsFarFromOurClockAreIgnored) {
  const auto now = clock.epochMs();
  typing.heard("friend:a", "x", true, now - 31000);
  typing.heard("friend:a", "y", true, now + 31000);
  EXPECT_TRUE(typing.inChat("friend:a").empty());
  typing.heard("friend:a", "z", true, now + 29000);
  EXPECT_EQ(typing.inChat("friend:a"), (std::vector<std::string>{"z"}));
  typing.heard("friend:a", "z", false, now - 999999);  // "stopped" whatever its time
  EXPECT_TRUE(typing.inChat("friend:a").empty());
  EXPECT_EQ(changes, 2);
}

TEST_F(TypingTest, RepeatsMoveTheExpirySilently) {
  typing.heard("group:g", "x", true);
  clock.advance(base::Millis(4000));
  typing.heard("group:g", "x", true);
  EXPECT_EQ(changes, 1);
  clock.advance(base::Millis(5900));
  EXPECT_EQ(typing.inChat("group:g"), (std::vector<std::string>{"x"}));
  clock.advance(base::Millis(200));
  EXPECT_TRUE(typing.inChat("group:g").empty());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(TypingTest, StoppedForSomeoneUnlistedStillNotifies) {
  typing.heard("room:r", "x", false);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(typing.inChat("room:r").empty());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(TypingTest, OneTimerServesEveryChatAndOrderIsKept) {
  typing.heard("friend:a", "x", true);
  clock.advance(base::Millis(1000));
  typing.heard("group:g", "y", true);
  typing.heard("group:g", "w", true);
  clock.advance(base::Millis(1000));
  typing.heard("room:r", "z", true);
  EXPECT_EQ(clock.pendingTimers(), 1u);
  EXPECT_EQ(typing.inChat("group:g"), (std::vector<std::string>{"y", "w"}));
  clock.advance(base::Millis(4100));  // the first expiry
  EXPECT_TRUE(typing.inChat("friend:a").empty());
  EXPECT_EQ(typing.inChat("group:g").size(), 2u);
  EXPECT_EQ(clock.pendingTimers(), 1u);
  clock.advance(base::Millis(2000));
  EXPECT_EQ(clock.pendingTimers(), 0u);
  EXPECT_EQ(changes, 4 + 3);  // four arrivals, three expiries
}

TEST(TypingWords, Sentences) {
  EXPECT_EQ(typingWords({}), "");
  EXPECT_EQ(typingWords({"Ann"}), "Ann is typing\u2026");
  EXPECT_EQ(typingWords({"Ann", "Bo"}), "Ann and Bo are typing\u2026");
  EXPECT_EQ(typingWords({"Ann", "Bo", "Cy", "Di"}), "Several people are typing\u2026");
}

TEST(TypingOut, ThrottlesAndStops) {
  base::FakeClock clock;
  std::vector<std::pair<std::int64_t, bool>> sent;
  TypingOut out([&](bool on) { sent.emplace_back(clock.now().count(), on); }, clock);
  std::string draft;
  for (int second = 0; second < 7; ++second) {
    draft += "a";
    out.changed(draft);
    clock.advance(base::Millis(1000));
  }
  out.changed("   ");
  out.changed("");
  EXPECT_EQ(sent, (std::vector<std::pair<std::int64_t, bool>>{
                      {0, true}, {3000, true}, {6000, true}, {7000, false}}));

  sent.clear();
  out.changed("x");
  out.dispose();
  out.dispose();
  EXPECT_EQ(sent, (std::vector<std::pair<std::int64_t, bool>>{{7000, true}, {7000, false}}));
  TypingOut quiet([&](bool on) { sent.emplace_back(0, on); }, clock);
  quiet.dispose();
  EXPECT_EQ(sent.size(), 2u);
}

TEST(TypingDots, RestAndBeat) {
  for (int dot = 0; dot < 3; ++dot) {
    EXPECT_NEAR(typingDot(dot, 0).opacity, 0.45, 1e-9);  // reduced motion keeps the beat at 0
  }
  EXPECT_NEAR(typingDot(0, 0.2).rise, 2.2, 1e-9);
  EXPECT_NEAR(typingDot(0, 0.2).opacity, 1.0, 1e-9);
  EXPECT_NEAR(typingDot(1, 0.38).rise, 2.2, 1e-9);
  EXPECT_NEAR(typingDot(0, 0.5).rise, 0.0, 1e-9);
}

}  // namespace
}  // namespace doviridaz
