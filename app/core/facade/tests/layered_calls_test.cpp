#include "app/core/facade/layered_calls.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"

namespace core {
namespace {

// Answers "draft" itself, with an absent answer for thread 0, and leaves every other call below.
class DraftLayer : public LayeredCalls {
 public:
  using LayeredCalls::LayeredCalls;

 protected:
  base::Task<std::optional<Json>> answerOwn(std::string method, Json arguments) override {
    if (method != "draft") co_return notMine();
    if (arguments.value("thread", 0) == 0) co_return Json();
    co_return Json("kept here");
  }
};

TEST(LayeredCalls, AnswersItsOwnAndPassesTheRestUnchanged) {
  auto below = std::make_shared<MemoryCalls>(CallsKind::link, std::set<std::string>{"editMessage"});
  below->answer("draft", "from the phone");
  Sms sms;
  sms.install(std::make_shared<DraftLayer>(below));
  EXPECT_EQ(base::runUntilDone(sms.draft(3)), "kept here");
  EXPECT_FALSE(base::runUntilDone(sms.draft(0)));
  EXPECT_TRUE(below->log().empty());
  below->answer("archivedCount", 4);
  EXPECT_EQ(base::runUntilDone(sms.archivedCount()), 4);
  EXPECT_EQ(below->log().back().method, "archivedCount");
  EXPECT_TRUE(below->log().back().arguments.is_null());
  EXPECT_TRUE(sms.followsPhone());
  EXPECT_TRUE(sms.can("editMessage"));
}

}  // namespace
}  // namespace core
