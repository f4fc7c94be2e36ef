// The test backend keeps what the calls change, so screens built on it behave like over a real store.
#include "app/core/facade/memory_calls.h"

#include <gtest/gtest.h>

#include "app/core/facade/not_available.h"
#include "app/core/facade/sms.h"

namespace core {
namespace {

TEST(MemoryCalls, ThreadsFollowTheCalls) {
  base::FakeClock clock;
  auto calls = std::make_shared<MemoryCalls>();
  calls->setClock(clock);
  Sms sms;
  sms.install(calls);

  const std::int64_t thread = base::runUntilDone(sms.send({"+15550102000"}, "hello"));
  EXPECT_EQ(base::runUntilDone(sms.threadFor({"+15550102000"})), thread);
  EXPECT_NE(base::runUntilDone(sms.threadFor({"+15550109999"})), thread);
  auto messages = base::runUntilDone(sms.messages(thread, 10));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].outgoing);
  EXPECT_EQ(base::runUntilDone(sms.conversation(thread))->snippet, "hello");

  base::runUntilDone(sms.setDraft(thread, "later"));
  EXPECT_EQ(base::runUntilDone(sms.draft(thread)), "later");
  base::runUntilDone(sms.threadFlag("pinned", thread, true));
  base::runUntilDone(sms.archive(thread, true));
  EXPECT_TRUE(base::runUntilDone(sms.conversation(thread))->pinned);
  EXPECT_EQ(base::runUntilDone(sms.archivedCount()), 1);
  PageQuery archived;
  archived.archived = true;
  EXPECT_EQ(base::runUntilDone(sms.conversationsPage(archived)).items.size(), 1u);

  base::runUntilDone(sms.editMessage(messages[0], "hello again"));
  messages = base::runUntilDone(sms.messages(thread, 10));
  EXPECT_TRUE(messages[0].edited);
  EXPECT_EQ(messages[0].original, "hello");
  base::runUntilDone(sms.deleteMessage(messages[0]));
  EXPECT_TRUE(base::runUntilDone(sms.messages(thread, 10)).empty());
  base::runUntilDone(sms.deleteThread(thread));
  EXPECT_FALSE(base::runUntilDone(sms.conversation(thread)));
}

TEST(MemoryCalls, CallsItHasNoServiceForAreNotAvailable) {
  Sms sms;
  sms.install(std::make_shared<MemoryCalls>());
  EXPECT_THROW(base::runUntilDone(sms.e2e("+1")), NotAvailable);
}

}  // namespace
}  // namespace core
