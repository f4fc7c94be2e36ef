#include "app/core/facade/sms_effects.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"

namespace core {
namespace {

class SmsEffectsTest : public ::testing::Test {
 protected:
  void SetUp() override { sms.install(calls); }
  // Messages of thread 1, oldest first.
  void texts(const std::vector<Json>& list) {
    calls->messages()[1].clear();
    std::int64_t id = 1;
    for (Json m : list) {
      m["id"] = id;
      m["kind"] = "sms";
      m["date"] = id++;
      calls->messages()[1].push_back(m);
    }
  }

  Sms sms;
  std::shared_ptr<MemoryCalls> calls = std::make_shared<MemoryCalls>();
  SmsEffects effects{sms,
                     {[](const std::string& body) { return body.find("123456") != std::string::npos; }, {}}};
};

TEST_F(SmsEffectsTest, UnreadIncomingOfTheNewestTwenty) {
  std::vector<Json> twenty(20, Json{{"body", "old"}, {"read", true}});
  twenty[0] = Json{{"body", "oldest"}, {"read", false}};
  twenty[19] = Json{{"body", "newest"}, {"read", false}};
  texts(twenty);
  EXPECT_FALSE(base::runUntilDone(effects.unreadIncoming(1)));
  twenty[0]["read"] = true;
  texts(twenty);
  EXPECT_EQ(*base::runUntilDone(effects.unreadIncoming(1)), std::vector<std::string>{"newest"});
  EXPECT_EQ(calls->log().back().arguments, (Json{{"thread", 1}, {"limit", 20}}));
}

TEST_F(SmsEffectsTest, OutgoingTextsNeverCount) {
  texts({Json{{"body", "code 123456"}, {"outgoing", true}, {"read", false}}, Json{{"body", "a"}},
         Json{{"body", "b"}}});
  EXPECT_TRUE(base::runUntilDone(effects.unreadIncoming(1))->empty());
  EXPECT_FALSE(base::runUntilDone(effects.codeWaiting(1)));
  texts({Json{{"body", "your code 123456"}, {"read", false}}});
  EXPECT_TRUE(base::runUntilDone(effects.codeWaiting(1)));
  SmsEffects withoutPlugins(sms);
  EXPECT_FALSE(base::runUntilDone(withoutPlugins.codeWaiting(1)));
}

TEST_F(SmsEffectsTest, DeleteSendsAListOfOne) {
  base::runUntilDone(effects.deleteThread(4));
  EXPECT_EQ(calls->log().back().method, "deleteThreads");
  EXPECT_EQ(calls->log().back().arguments, (Json{{"threads", {4}}}));
}

}  // namespace
}  // namespace core
