#include "app/doviridaz/ui/thread/thread_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace doviridaz {
namespace {

using core::Message;
using namespace std::chrono;

core::Moment at(std::int64_t seconds) {
  return core::Moment{milliseconds(1'765'000'000'000 + seconds * 1000)};
}

Message msg(std::int64_t id, std::int64_t seconds, bool out = false, std::string address = "+1555") {
  Message m;
  m.id = id;
  m.kind = "sms";
  m.date = at(seconds);
  m.outgoing = out;
  m.address = std::move(address);
  m.body = "hi";
  return m;
}

class LinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

TEST_F(LinesTest, NeighboursJoinUnderThreeMinutesOnOneDayOnly) {
  struct Case {
    std::int64_t gap;
    bool joined;
  } cases[] = {{0, true}, {179, true}, {180, false}, {-179, true}};
  for (const auto& c : cases) {
    Message a = msg(1, 0), b = msg(2, c.gap);
    EXPECT_EQ(joins(&b, a), c.joined) << c.gap;
  }
  Message a = msg(1, 0);
  Message other = msg(2, 10, false, "+1666");
  EXPECT_FALSE(joins(&other, a)) << "another sender";
  Message mine = msg(3, 10, true);
  EXPECT_FALSE(joins(&mine, a)) << "another direction";
  EXPECT_FALSE(joins(nullptr, a));
  Message notice = msg(4, 10);
  notice.notice = "key";
  EXPECT_FALSE(joins(&notice, a)) << "a notice splits runs";

  // 1765000000 s is 05:46:40 UTC; a minute across midnight never joins.
  const std::int64_t toMidnight = 24 * 3600 - (1'765'000'000 % 86400);
  std::vector<Message> lines = {msg(2, toMidnight + 30), msg(1, toMidnight - 30)};
  LinePlace newer = placeOf(lines, 0);
  EXPECT_TRUE(newer.dayHeading);
  EXPECT_TRUE(newer.startsGroup);
  EXPECT_TRUE(placeOf(lines, 1).endsGroup);
}

TEST_F(LinesTest, StatusShowsOnTheNewestOutgoingAndOnMessagesStillMoving) {
  std::vector<Message> lines = {msg(4, 400, true), msg(3, 300, true), msg(2, 200, true), msg(1, 0, true)};
  lines[0].state = "read";
  lines[2].state = "failed";
  EXPECT_TRUE(placeOf(lines, 0).showsStatus);
  EXPECT_FALSE(placeOf(lines, 1).showsStatus);
  EXPECT_FALSE(placeOf(lines, 1).showsTime) << "the newer one joins it, so it does not end its run";
  EXPECT_TRUE(placeOf(lines, 3).showsTime) << "3 min 20 s before the next: ends its run";
  EXPECT_TRUE(placeOf(lines, 2).showsStatus);
  EXPECT_EQ(statusText(lines[0], "9:00", false), "Read · 9:00");
  Message failed = lines[2];
  EXPECT_EQ(statusText(failed, "9:00", false), "Not sent");
  EXPECT_EQ(statusText(failed, "9:00", true), "Not sent. Tap to try again.");
  failed.why = "no signal";
  EXPECT_EQ(notSentText(failed, false), "Not sent: no signal");
  Message waiting = failed;
  waiting.state = "waiting";
  EXPECT_EQ(statusText(waiting, "", false), "Waiting for your phone");
  waiting.state = "delivered";
  EXPECT_EQ(statusText(waiting, "9:01", false), "Delivered · 9:01");
  waiting.state = "whatever";
  EXPECT_EQ(statusText(waiting, "9:01", false), "Sent · 9:01");
}

TEST_F(LinesTest, AddressesMatchOnTheirLastTenDigits) {
  EXPECT_TRUE(samePerson("+1 (555) 010-1234", "5550101234"));
  EXPECT_TRUE(samePerson("+44 555 010 1234", "0015550101234"));
  EXPECT_FALSE(samePerson("+15550101234", "+15550101235"));
  EXPECT_TRUE(samePerson("@ann", "@ann"));
  EXPECT_FALSE(samePerson("@ann", "@Ann"));
}

TEST_F(LinesTest, PendingSettlesWhenTheSentMessageArrivesOrItGrowsOld) {
  Message p = msg(-1, 100, true, "");
  p.kind = "pending";
  p.body = "see you";
  Message sent = msg(7, 41, true);
  sent.body = "  see you ";
  EXPECT_TRUE(settledPending({p}, {sent}, at(110)).empty()) << "59 s earlier still counts";
  sent.date = at(39);
  EXPECT_EQ(settledPending({p}, {sent}, at(110)).size(), 1u) << "61 s earlier is another message";
  EXPECT_EQ(settledPending({p}, {}, at(100 + 120)).size(), 1u);
  EXPECT_TRUE(settledPending({p}, {}, at(100 + 121)).empty());
  Message withPicture = p;
  withPicture.parts.push_back({-10, "image/jpeg", "a.jpg"});
  sent.date = at(100);
  EXPECT_EQ(settledPending({withPicture}, {sent}, at(110)).size(), 1u) << "waits for a message with parts";
  EXPECT_EQ(settledPending({withPicture}, {}, at(100 + 299)).size(), 1u);
  EXPECT_TRUE(settledPending({withPicture}, {}, at(100 + 301)).empty());
}

TEST_F(LinesTest, NoticesReadAsSentences) {
  Message device = msg(-5, 0);
  device.notice = "device";
  device.body = "x";
  EXPECT_EQ(noticeText(device, "Ann", false), "Ann's account has a new device");
  device.body = "3";
  EXPECT_EQ(noticeText(device, "Ann", true),
            "Ann's account has 3 new devices. Press to compare the safety number");
  Message key = msg(1, 0, true);
  key.notice = "key";
  EXPECT_EQ(noticeText(key, "You", false), "You sent your encryption key");
  key.outgoing = false;
  EXPECT_EQ(noticeText(key, "Ann", false), "Ann sent an encryption key");
  EXPECT_TRUE(isLine(key));
  key.notice = "undecryptable";
  EXPECT_FALSE(isLine(key));
  EXPECT_FALSE(isSettled(key));
}

}  // namespace
}  // namespace doviridaz
