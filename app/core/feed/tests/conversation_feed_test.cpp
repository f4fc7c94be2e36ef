#include "app/core/feed/conversation_feed.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/core/facade/memory_calls.h"
#include "base/main_loop.h"

namespace core {
namespace {

using std::chrono::milliseconds;

class FeedTest : public ::testing::Test {
 protected:
  void SetUp() override { sms.install(calls); }

  void thread(std::int64_t id, std::int64_t date, Json extra = Json::object()) {
    Json row = {{"id", id}, {"date", date}};
    row.update(extra);
    calls->threads()[id] = row;
  }
  std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> out;
    if (auto rows = feed->rows())
      for (const auto& row : *rows)
        out.push_back(row.id);
    return out;
  }
  void loaded() {
    base::runUntilDone(feed->load());
    calls->clearLog();
  }
  void advance(std::int64_t ms) { clock.advance(milliseconds(ms)); }

  base::FakeClock clock;
  Sms sms;
  std::shared_ptr<MemoryCalls> calls = std::make_shared<MemoryCalls>();
  std::vector<ConversationFeed::Rows> batches;
  std::unique_ptr<ConversationFeed> feed = std::make_unique<ConversationFeed>(
      sms, false, [this](const ConversationFeed::Rows& rows) { batches.push_back(rows); }, clock);
};

TEST_F(FeedTest, LoadsPageByPageNewestFirst) {
  for (std::int64_t id = 1; id <= 300; ++id)
    thread(id, 1000 + id, id == 2 ? Json{{"pinned", true}} : Json::object());
  std::vector<std::uint64_t> said;
  auto s = feed->changes().listen([&](std::uint64_t n) { said.push_back(n); });
  base::runUntilDone(feed->load());
  base::drain();
  ASSERT_EQ(calls->count("conversationsPage"), 3u);
  EXPECT_EQ(calls->log()[0].arguments,
            (Json{{"limit", 40}, {"offset", 0}, {"pinned", true}, {"archived", false}}));
  EXPECT_EQ(calls->log()[1].arguments,
            (Json{{"limit", 250}, {"offset", 40}, {"pinned", false}, {"archived", false}}));
  EXPECT_EQ(feed->rows()->size(), 300u);
  EXPECT_EQ(ids().front(), 300);
  EXPECT_EQ(ids().back(), 1);
  EXPECT_EQ(feed->wholeCount(), 1);
  EXPECT_FALSE(feed->more());
  EXPECT_FALSE(feed->floor());
  EXPECT_EQ(batches.size(), 3u);
  // One event per page, counted in order.
  EXPECT_EQ(said, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST_F(FeedTest, AFirstPageTellsTheFloorUntilTheLastArrives) {
  for (std::int64_t id = 1; id <= 50; ++id)
    thread(id, 1000 + id);
  calls->hold(true);
  base::Task<void> load = feed->load();
  base::drain();
  calls->release();
  base::runUntil([&] { return feed->rows() != nullptr; });
  EXPECT_TRUE(feed->more());
  ASSERT_TRUE(feed->floor());
  EXPECT_EQ(epochMsOf(*feed->floor()), 1011);
  calls->hold(false);
  calls->release();
  base::runUntilDone(load);
  EXPECT_FALSE(feed->floor());
}

TEST_F(FeedTest, PagesKeepTheNewerCopyOfARow) {
  struct Case {
    std::int64_t firstDate, secondDate;
    std::string kept;
  } cases[] = {{605, 601, "first"}, {605, 605, "second"}, {601, 605, "second"}};
  for (const auto& c : cases) {
    calls->on("conversationsPage", [&](const Json& args) {
      if (args["offset"] == 0)
        return Json{{"items", {{{"id", 1}, {"date", c.firstDate}, {"snippet", "first"}}}}, {"next", 1}};
      return Json{{"items", {{{"id", 1}, {"date", c.secondDate}, {"snippet", "second"}}}}};
    });
    base::runUntilDone(feed->load());
    ASSERT_EQ(feed->rows()->size(), 1u);
    EXPECT_EQ(feed->rows()->at(0).snippet, c.kept) << c.firstDate << " " << c.secondDate;
  }
}

TEST_F(FeedTest, MergeOrdersEqualDatesByIdAndKeepsOnlyWhatIsAsked) {
  auto row = [](std::int64_t id, std::int64_t date) {
    return Conversation::from(Json{{"id", id}, {"date", date}});
  };
  const ConversationFeed::Rows current = {row(1, 5), row(2, 9)};
  const ThreadIds only = {1, 3, 4};
  const auto merged = mergeConversations(&current, {row(3, 5), row(4, 5), row(1, 7)}, &only);
  std::vector<std::int64_t> order;
  for (const auto& r : merged)
    order.push_back(r.id);
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 4, 3}));
  EXPECT_EQ(current.size(), 2u);
  EXPECT_EQ(mergeConversations(nullptr, {row(1, 1)}).size(), 1u);
}

TEST_F(FeedTest, ADeletedThreadIsGoneAfterTheNextFullLoad) {
  thread(1, 10);
  thread(2, 20);
  loaded();
  calls->threads().erase(2);
  base::runUntilDone(feed->load());
  EXPECT_EQ(ids(), std::vector<std::int64_t>{1});
  EXPECT_EQ(feed->wholeCount(), 2);
}

TEST_F(FeedTest, BurstsOfChangesCatchUpOnceAfterTheyQuietDown) {
  thread(1, 10);
  loaded();
  for (int i = 0; i < 3; ++i) {
    feed->changed();
    advance(100);
  }
  EXPECT_EQ(calls->count("conversationsPage"), 0u);
  advance(149);
  EXPECT_EQ(calls->count("conversationsPage"), 0u);
  advance(1);
  base::drain();
  EXPECT_EQ(calls->count("conversationsPage"), 1u);
}

TEST_F(FeedTest, ASteadyStreamOfChangesCatchesUpEverySecond) {
  thread(1, 10);
  loaded();
  for (int i = 0; i < 30; ++i) {
    feed->changed(1);
    advance(100);
  }
  base::drain();
  const auto catchUps = calls->count("conversationsPage");
  EXPECT_GE(catchUps, 2u);
  EXPECT_LE(catchUps, 3u);
}

TEST_F(FeedTest, ChangedThreadsAreFetchedOneByOne) {
  thread(1, 10);
  thread(2, 20);
  loaded();
  thread(1, 30, {{"snippet", "new"}});
  feed->refresh(1);
  advance(59);
  EXPECT_EQ(calls->count("conversation"), 0u);
  advance(1);
  base::drain();
  EXPECT_EQ(calls->count("conversation"), 1u);
  EXPECT_EQ(calls->count("conversationsPage"), 0u);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(feed->rows()->at(0).snippet, "new");
  // A thread the backend no longer knows is dropped.
  calls->threads().erase(2);
  feed->refresh(2);
  advance(60);
  base::drain();
  EXPECT_EQ(ids(), std::vector<std::int64_t>{1});
}

TEST_F(FeedTest, RefreshOfEverythingIsAStaleTop) {
  thread(1, 10);
  loaded();
  feed->refresh(-1);
  advance(60);
  EXPECT_EQ(calls->count("conversationsPage"), 0u);
  advance(190);
  base::drain();
  EXPECT_EQ(calls->count("conversationsPage"), 1u);
}

TEST_F(FeedTest, ThirteenChangedThreadsRunAFullLoad) {
  for (std::int64_t id = 1; id <= 13; ++id)
    thread(id, id);
  loaded();
  for (std::int64_t id = 1; id <= 13; ++id)
    feed->refresh(id);
  advance(60);
  base::drain();
  EXPECT_EQ(calls->count("conversation"), 0u);
  EXPECT_EQ(calls->count("conversationsPage"), 1u);
  EXPECT_EQ(feed->wholeCount(), 2);
}

TEST_F(FeedTest, TheFacadesEventsDriveTheFeed) {
  thread(1, 10);
  loaded();
  thread(1, 11, {{"unread", true}});
  base::runUntilDone(sms.markRead(1));  // the memory marks it read; the feed is told through read()
  advance(60);
  base::drain();
  EXPECT_EQ(calls->count("conversation"), 1u);
  EXPECT_FALSE(feed->rows()->at(0).unread);
}

TEST_F(FeedTest, PatchesAndRemovalsNeedRows) {
  std::size_t said = 0;
  auto s = feed->changes().listen([&](std::uint64_t) { ++said; });
  feed->patch(1, [](const Conversation& c) { return c.copyWith({.pinned = true}); });
  EXPECT_FALSE(feed->rows());
  thread(1, 10);
  thread(2, 20);
  loaded();
  base::drain();
  said = 0;
  feed->remove({});
  base::drain();
  EXPECT_EQ(said, 0u);
  feed->patch(1, [](const Conversation& c) { return c.copyWith({.pinned = true}); });
  EXPECT_TRUE(feed->rows()->at(1).pinned);
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 1}));
  feed->remove({2});
  base::drain();
  EXPECT_EQ(ids(), std::vector<std::int64_t>{1});
  EXPECT_EQ(said, 2u);
}

TEST_F(FeedTest, SlowOnlyAfter350MillisecondsWithoutAFirstPage) {
  thread(1, 10);
  calls->delay(milliseconds(300), clock);
  base::Task<void> quick = feed->load();
  advance(300);
  base::drain();
  advance(100);
  base::runUntilDone(quick);
  EXPECT_FALSE(feed->slow());

  calls->delay(milliseconds(500), clock);
  bool sawSlow = false;
  auto s = feed->changes().listen([&](std::uint64_t) { sawSlow = sawSlow || feed->slow(); });
  base::Task<void> slow = feed->load();
  advance(350);
  base::drain();
  EXPECT_TRUE(feed->slow());
  advance(150);
  base::runUntilDone(slow);
  base::drain();
  EXPECT_FALSE(feed->slow());
  EXPECT_TRUE(sawSlow);
}

TEST_F(FeedTest, ANewerLoadOvertakesAnOlderOne) {
  thread(1, 10);
  calls->hold(true);
  base::Task<void> first = feed->load();
  base::drain();
  thread(2, 20);
  base::Task<void> second = feed->load();
  base::drain();
  calls->release(1);  // the first load's answer, one row, is dropped
  base::runUntilDone(first);
  EXPECT_TRUE(feed->loading());
  EXPECT_FALSE(feed->rows());
  calls->release(1);
  base::runUntilDone(second);
  EXPECT_FALSE(feed->loading());
  EXPECT_EQ(ids(), (std::vector<std::int64_t>{2, 1}));
}

TEST_F(FeedTest, AFailedLoadShowsItsErrorAndKeepsRows) {
  calls->fail("conversationsPage", "The phone is not reachable");
  base::runUntilDone(feed->load());
  ASSERT_TRUE(feed->rows());
  EXPECT_TRUE(feed->rows()->empty());
  EXPECT_EQ(feed->error(), "The phone is not reachable");
  calls->forget("conversationsPage");
  thread(1, 10);
  base::runUntilDone(feed->load());
  EXPECT_FALSE(feed->error());
  EXPECT_EQ(ids(), std::vector<std::int64_t>{1});
}

TEST_F(FeedTest, APageThatDoesNotMoveOnEndsTheLoad) {
  calls->answer("conversationsPage", Json{{"items", Json::array()}, {"next", 0}});
  base::runUntilDone(feed->load());
  EXPECT_TRUE(feed->error());
  EXPECT_EQ(calls->count("conversationsPage"), 1u);
}

TEST_F(FeedTest, AFailedCatchUpKeepsWhatItOwes) {
  thread(1, 10);
  loaded();
  calls->fail("conversation", "offline");
  feed->refresh(1);
  advance(60);
  base::drain();
  EXPECT_EQ(calls->count("conversation"), 1u);
  calls->forget("conversation");
  thread(1, 20, {{"snippet", "later"}});
  advance(1000);
  base::drain();
  EXPECT_EQ(calls->count("conversation"), 2u);
  EXPECT_EQ(feed->rows()->at(0).snippet, "later");
}

TEST_F(FeedTest, TheArchivedFeedTakesEveryRowAtOnce) {
  ConversationFeed archived(sms, true, nullptr, clock);
  thread(1, 10, {{"archived", true}});
  thread(2, 20);
  base::runUntilDone(archived.load());
  EXPECT_EQ(calls->log().back().arguments,
            (Json{{"limit", 0}, {"offset", 0}, {"pinned", false}, {"archived", true}}));
  ASSERT_EQ(archived.rows()->size(), 1u);
  EXPECT_EQ(archived.rows()->at(0).id, 1);
}

TEST_F(FeedTest, ADisposedFeedIgnoresLateAnswers) {
  thread(1, 10);
  calls->hold(true);
  feed->load();
  base::drain();
  feed.reset();
  calls->release();
  base::drain();
  SUCCEED();
}

}  // namespace
}  // namespace core
