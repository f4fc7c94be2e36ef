#include "relay/home_record/home_book.h"

#include <gtest/gtest.h>

#include "relay/hub/manual_clock.h"
#include "relay/hub/tests/test_keys.h"

namespace relay {
namespace {

using testing::TestKey;

class HomeBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-homes-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  RelayHomeRecord record(const TestKey& key, std::uint32_t serial) {
    const std::vector<std::string> addresses{"wss://relay.example"};
    const auto bytes = RelayHomeRecord::signedBytes(key.id(), addresses, serial, clock_.now());
    const base::Json json{{"v", 1},      {"a", key.id()},     {"k", key.keyBase64()},      {"h", addresses},
                          {"n", serial}, {"t", clock_.now()}, {"s", key.signBase64(bytes)}};
    return *RelayHomeRecord::read(json, clock_.now()).record;
  }

  std::filesystem::path root_;
  ManualClock clock_;
  ManualWorker worker_;
};

TEST_F(HomeBookTest, OwnRecordsSurviveARestartAndNewerOnesFromRelaysReplaceThem) {
  TestKey key;
  {
    HomeBook book(root_ / "homes.json", clock_, worker_);
    book.load();
    EXPECT_TRUE(book.keep(record(key, 2), true));
    EXPECT_EQ(book.ownSince(key.id()), clock_.now());
    EXPECT_FALSE(book.keep(record(key, 1), false));
    EXPECT_EQ(book.of(key.id())->serial(), 2u);
    clock_.advance(10);
    EXPECT_TRUE(book.keep(record(key, 3), false));
    EXPECT_EQ(book.of(key.id())->serial(), 3u);
    EXPECT_EQ(book.ownSince(key.id()), clock_.now() - 10);
    book.saveNow();
  }
  HomeBook again(root_ / "homes.json", clock_, worker_);
  again.load();
  ASSERT_TRUE(again.of(key.id()));
  EXPECT_EQ(again.of(key.id())->serial(), 3u);
  EXPECT_EQ(again.ownSince(key.id()), clock_.now() - 10);

  // Thirty days on, the record is let go and its line leaves the file.
  clock_.advance(RelayHomeRecord::kGoodForMs);
  EXPECT_FALSE(again.of(key.id()));
  EXPECT_TRUE(again.dirty());
  again.saveNow();
  HomeBook empty(root_ / "homes.json", clock_, worker_);
  empty.load();
  EXPECT_FALSE(empty.ownSince(key.id()));
}

TEST_F(HomeBookTest, TheThousandAndFirstOwnRecordDropsTheOldest) {
  HomeBook book(std::nullopt, clock_, worker_);
  std::vector<TestKey> keys(1'001);
  for (auto& key : keys)
    book.keep(record(key, 1), true);
  EXPECT_FALSE(book.ownSince(keys.front().id()));
  EXPECT_TRUE(book.ownSince(keys.back().id()));
  EXPECT_TRUE(book.holds(keys.back().id(), 1, book.of(keys.back().id())->signature()));
  EXPECT_FALSE(book.holds(keys.back().id(), 2, book.of(keys.back().id())->signature()));
}

}  // namespace
}  // namespace relay
