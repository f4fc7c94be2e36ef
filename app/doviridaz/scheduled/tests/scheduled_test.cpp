#include "app/doviridaz/scheduled/scheduled.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "app/doviridaz/scheduled/send_scheduled.h"
#include "app/doviridaz/tests/doviridaz_test_support.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

using testing::MapChoices;

void settle() {
  base::runUntil([] { return false; }, std::chrono::milliseconds(20));
}

// A sender whose answers the test gives, one per call.
struct Answers {
  std::deque<base::Completer<bool>> pending;
  std::vector<std::string> asked;
  Scheduled::Sender sender() {
    return [this](const ScheduledMessage& message) {
      asked.push_back(message.id);
      pending.emplace_back();
      return pending.back().task();
    };
  }
  void answer(bool sent) {
    auto next = std::move(pending.front());
    pending.pop_front();
    next.complete(sent);
    settle();
  }
};

class ScheduledTest : public ::testing::Test {
 protected:
  base::FakeClock clock;
  MapChoices store;
  Answers answers;
  Scheduled scheduled{clock, answers.sender()};
  ScheduleTarget target{"text", "+15550100", "Ann"};
};

TEST_F(ScheduledTest, NothingIsWrittenOrTimedBeforeStart) {
  const auto first = scheduled.add(target, "hi", clock.epochMs() - 1);
  const auto second = scheduled.add(target, "ho", clock.epochMs() - 1);
  EXPECT_NE(first.id, second.id);  // the same microsecond, told apart by the counter
  EXPECT_TRUE(store.values.empty());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(ScheduledTest, AMessageGoesOutAtItsTime) {
  scheduled.start(store);
  scheduled.add(target, "later", clock.epochMs() + 60000);
  EXPECT_EQ(store.values["scheduled_messages"].find("\"x\":\"later\"") != std::string::npos, true);
  clock.advance(base::Millis(45000));
  settle();
  EXPECT_TRUE(answers.asked.empty());
  clock.advance(base::Millis(15000));
  settle();
  ASSERT_EQ(answers.asked.size(), 1u);
  answers.answer(true);
  EXPECT_TRUE(scheduled.messages().empty());
  EXPECT_EQ(store.values["scheduled_messages"], "[]");
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(ScheduledTest, AStopLetsGoOfTheSettingsAndAStartAgainReadsItsOwn) {
  scheduled.start(store);
  scheduled.add(target, "later", clock.epochMs() + 60000);
  scheduled.stop();
  EXPECT_FALSE(scheduled.running());
  EXPECT_TRUE(scheduled.messages().empty());
  EXPECT_EQ(clock.pendingTimers(), 0u);
  const auto kept = store.values;
  scheduled.add(target, "after the stop", clock.epochMs() - 1);
  clock.advance(base::Millis(120000));
  settle();
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_EQ(store.values, kept);
  scheduled.stop();  // a second stop does nothing

  MapChoices other;
  scheduled.start(other);
  EXPECT_TRUE(scheduled.messages().empty());  // neither the old store's list nor what came between
  scheduled.add(target, "again", clock.epochMs() + 1000);
  EXPECT_NE(other.values["scheduled_messages"].find("again"), std::string::npos);
  EXPECT_EQ(store.values, kept);
}

TEST_F(ScheduledTest, StartSendsWhatIsAlreadyDueAndSkipsBadEntries) {
  store.values["scheduled_messages"] =
      R"([{"id":"b","k":"text","t":"1","x":"two","at":20},{"id":"bad","k":"text","t":"1","at":5},)"
      R"({"id":"c","k":"text","t":"1","x":"x","at":"7"},{"id":"a","k":"text","t":"1","x":"one","at":10,"w":3}])";
  scheduled.start(store);
  settle();
  ASSERT_EQ(scheduled.messages().size(), 2u);
  EXPECT_EQ(scheduled.messages()[0].id, "a");
  EXPECT_EQ(answers.asked, (std::vector<std::string>{"a"}));
  answers.answer(true);
  EXPECT_EQ(answers.asked, (std::vector<std::string>{"a", "b"}));
  answers.answer(true);
  EXPECT_TRUE(scheduled.messages().empty());
}

TEST_F(ScheduledTest, ThreeFailuresWaitForTheUser) {
  scheduled.start(store);
  const auto message = scheduled.add(target, "hi", clock.epochMs());
  for (int round = 0; round < 3; ++round) {
    clock.advance(base::Millis(15000));
    settle();
    answers.answer(false);
  }
  ASSERT_EQ(scheduled.messages().size(), 1u);
  EXPECT_EQ(scheduled.messages()[0].tries, 3);
  EXPECT_EQ(scheduled.messages()[0].problem, Scheduled::kRefused);
  clock.advance(base::Millis(60000));
  settle();
  EXPECT_TRUE(answers.pending.empty());

  auto now = scheduled.sendNow(message.id);
  settle();
  answers.answer(false);
  EXPECT_FALSE(base::runUntilDone(now));
  EXPECT_EQ(scheduled.messages()[0].tries, 1);
  clock.advance(base::Millis(15000));
  settle();
  EXPECT_EQ(answers.pending.size(), 1u);  // the timer tries it again
  answers.answer(true);                   // nothing is left waiting when the test ends
  settle();
}

TEST_F(ScheduledTest, CancelledWhileSendingStaysOut) {
  scheduled.start(store);
  const auto message = scheduled.add(target, "hi", clock.epochMs());
  clock.advance(base::Millis(15000));
  settle();
  scheduled.cancel(message.id);
  answers.answer(false);
  EXPECT_TRUE(scheduled.messages().empty());
}

class FakeRoutes : public ScheduledRoutes {
 public:
  bool linked = false;
  bool friendSays = true;
  std::vector<std::string> calls;
  bool phoneLinked() const override { return linked; }
  base::Task<bool> friendText(std::string address, std::string) override {
    calls.push_back("friend " + address);
    co_return friendSays;
  }
  base::Task<void> smsText(std::vector<std::string> addresses, std::string) override {
    std::string joined;
    for (const auto& a : addresses) {
      joined += " " + a;
    }
    calls.push_back("sms" + joined);
    co_return;
  }
  base::Task<bool> groupText(std::string group, std::string) override {
    calls.push_back("group " + group);
    co_return true;
  }
  base::Task<std::optional<bool>> inboxText(std::string network, std::string chat, std::string) override {
    calls.push_back("inbox " + network + " " + chat);
    co_return network == "known" ? std::optional(true) : std::nullopt;
  }
  base::Task<bool> spaceText(std::string, std::string) override { co_return false; }
};

TEST(SendScheduled, Routes) {
  FakeRoutes routes;
  const auto send = [&](std::string kind, std::string target) {
    return base::runUntilDone(
        sendScheduled(ScheduledMessage{"1", kind, target, "hi", 0, "", 0, std::nullopt}, routes));
  };
  EXPECT_TRUE(send("text", "@ann"));
  routes.friendSays = false;
  EXPECT_TRUE(send("text", "@ann"));
  routes.linked = true;
  EXPECT_TRUE(send("text", "@ann"));
  EXPECT_TRUE(send("text", "1,,2"));
  EXPECT_FALSE(send("text", ","));
  EXPECT_TRUE(send("group", "g1"));
  EXPECT_FALSE(send("inbox", "nocolon"));
  EXPECT_FALSE(send("inbox", "gone:c"));
  EXPECT_TRUE(send("inbox", "known:c:d"));
  EXPECT_FALSE(send("space", "v"));
  EXPECT_FALSE(send("fax", "x"));
  EXPECT_EQ(routes.calls,
            (std::vector<std::string>{"friend @ann", "friend @ann", "sms @ann", "sms @ann", "sms 1 2",
                                      "group g1", "inbox gone c", "inbox known c:d"}));
}

TEST(ScheduledMessage, StoredForm) {
  ScheduledMessage message{"5-0", "text", "1", "hi", 42, "", 0, std::nullopt};
  EXPECT_EQ(ScheduledMessage::listToText({message}), R"([{"id":"5-0","k":"text","t":"1","x":"hi","at":42}])");
  message.where = "Ann";
  message.tries = 2;
  message.problem = "no";
  EXPECT_EQ(ScheduledMessage::listToText({message}),
            R"([{"id":"5-0","k":"text","t":"1","x":"hi","at":42,"w":"Ann","n":2,"p":"no"}])");
  EXPECT_EQ(ScheduledMessage::listFromText(ScheduledMessage::listToText({message})), std::vector{message});
  EXPECT_TRUE(ScheduledMessage::listFromText("{}").empty());
  EXPECT_TRUE(ScheduledMessage::listFromText("not json").empty());
}

}  // namespace
}  // namespace doviridaz
