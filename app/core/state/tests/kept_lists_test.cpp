#include "app/core/state/kept_lists.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"

namespace core {
namespace {

class FixedBlob : public KeptBlobSource {
 public:
  explicit FixedBlob(std::optional<base::Json> blob) : blob_(std::move(blob)) {}
  base::Task<std::optional<base::Json>> kept() override { co_return blob_; }

 private:
  std::optional<base::Json> blob_;
};

class KeptListsTest : public ::testing::Test {
 protected:
  KeptListsTest() {
    sms.install(calls);
    calls->answer("addHiddenLists", true);
  }
  bool pull(std::optional<base::Json> blob) {
    lists.setSource(std::make_shared<FixedBlob>(std::move(blob)));
    return base::runUntilDone(lists.pull());
  }

  Sms sms;
  // A phone-side backend: the desktop ones never take the lists.
  std::shared_ptr<MemoryCalls> calls = std::make_shared<MemoryCalls>(CallsKind::phoneChannel);
  KeptLists lists{sms};
};

TEST_F(KeptListsTest, HandsTheListsToThePhone) {
  EXPECT_TRUE(pull(base::Json::parse(R"({"threads": {"12": 1234.0}, "inbox": {}})")));
  ASSERT_EQ(calls->count("addHiddenLists"), 1u);
  EXPECT_EQ(calls->log().back().arguments, base::Json::parse(R"({"threads": {"12": 1234}, "msgs": []})"));

  pull(base::Json::parse(R"({"msgs": ["m1", 7, null]})"));
  EXPECT_EQ(calls->log().back().arguments,
            base::Json::parse(R"({"threads": {}, "msgs": ["m1", "7", "null"]})"));
  EXPECT_TRUE(lists.pulled());
}

TEST_F(KeptListsTest, NothingToHandMakesNoCall) {
  const char* empty[] = {R"({"threads": {}, "msgs": []})", R"({})", R"({"inbox": {"a": 1}})"};
  for (const char* blob : empty)
    EXPECT_FALSE(pull(base::Json::parse(blob))) << blob;
  EXPECT_FALSE(pull(std::nullopt));
  EXPECT_EQ(calls->count("addHiddenLists"), 0u);
}

TEST_F(KeptListsTest, WrongTypesFailThePull) {
  const char* wrong[] = {R"({"threads": []})", R"({"threads": {"1": "2"}})", R"({"msgs": {"a": 1}})",
                         R"({"inbox": []})", R"({"threads": {"1": 1e300}})"};
  for (const char* blob : wrong)
    EXPECT_THROW(pull(base::Json::parse(blob)), ShapeError) << blob;
  EXPECT_EQ(calls->count("addHiddenLists"), 0u);
}

TEST_F(KeptListsTest, WithoutTheOwnProfileThereIsNoBlob) {
  KeptLists bare(sms);
  EXPECT_FALSE(bare.pulled());
  EXPECT_FALSE(base::runUntilDone(bare.pull()));
  EXPECT_TRUE(bare.pulled());
}

TEST_F(KeptListsTest, DesktopBackendsNeverTakeTheLists) {
  Sms desktop;
  desktop.install(std::make_shared<MemoryCalls>(CallsKind::standalone));
  KeptLists onDesktop(desktop, std::make_shared<FixedBlob>(base::Json::parse(R"({"threads": {"1": 2}})")));
  EXPECT_FALSE(base::runUntilDone(onDesktop.pull()));
}

}  // namespace
}  // namespace core
