// The conversation feed over the memory backend with 10,000 conversations and 100,000 messages: the time
// until the first page shows, a whole load, and one incremental change caught up.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/core/facade/memory_calls.h"
#include "app/core/feed/conversation_feed.h"
#include "app/core/records/people_gathering.h"
#include "base/main_loop.h"

namespace {

constexpr std::int64_t kConversations = 10'000;
constexpr std::int64_t kMessagesEach = 10;

struct World {
  base::FakeClock clock;
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();

  World() {
    sms.install(calls);
    std::int64_t row = 1;
    for (std::int64_t id = 1; id <= kConversations; ++id) {
      calls->threads()[id] = base::Json{
          {"id", id},
          {"date", 1'700'000'000'000 + id * 1000},
          {"people",
           {{{"address", "+1555" + std::to_string(1000000 + id)}, {"name", "Person " + std::to_string(id)}}}},
          {"snippet", "see you at eight"},
          {"unread", id % 7 == 0},
          {"pinned", id % 997 == 0}};
      auto& list = calls->messages()[id];
      for (std::int64_t m = 0; m < kMessagesEach; ++m)
        list.push_back(base::Json{
            {"id", row++}, {"kind", "sms"}, {"date", 1'700'000'000'000 + id * 1000 + m}, {"body", "hello"}});
    }
  }
};

World& world() {
  static World w;
  return w;
}

void BM_FeedFirstPage(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    core::ConversationFeed feed(w.sms, false, nullptr, w.clock);
    base::Task<void> load = feed.load();
    base::runUntil([&] { return feed.rows() != nullptr; });
    state.PauseTiming();
    base::runUntilDone(load, std::chrono::minutes(1));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FeedFirstPage)->Unit(benchmark::kMillisecond);

void BM_FeedWholeLoad(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    core::ConversationFeed feed(w.sms, false, nullptr, w.clock);
    base::runUntilDone(feed.load(), std::chrono::minutes(1));
    benchmark::DoNotOptimize(feed.rows()->size());
  }
}
BENCHMARK(BM_FeedWholeLoad)->Unit(benchmark::kMillisecond);

void BM_FeedOneChange(benchmark::State& state) {
  World& w = world();
  core::ConversationFeed feed(w.sms, false, nullptr, w.clock);
  base::runUntilDone(feed.load(), std::chrono::minutes(1));
  std::int64_t at = 1'800'000'000'000;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t thread = 1 + (at % kConversations);
    w.calls->threads()[thread]["date"] = ++at;
    w.calls->threads()[thread]["snippet"] = "new";
    std::uint64_t seen = 0;
    auto s = feed.changes().listen([&](std::uint64_t n) { seen = n; });
    state.ResumeTiming();
    // The debounce is time on the fake clock; what is measured is the work once it fires.
    feed.changed(thread);
    w.clock.advance(core::ConversationFeed::kChangedDelay);
    base::runUntil([&] { return seen != 0; });
  }
}
BENCHMARK(BM_FeedOneChange)->Unit(benchmark::kMicrosecond);

void BM_MergeOnePageIntoTenThousand(benchmark::State& state) {
  World& w = world();
  core::ConversationFeed feed(w.sms, false, nullptr, w.clock);
  base::runUntilDone(feed.load(), std::chrono::minutes(1));
  const auto rows = feed.rows();
  const core::ConversationFeed::Rows page(rows->begin(), rows->begin() + 40);
  for (auto _ : state)
    benchmark::DoNotOptimize(core::mergeConversations(rows.get(), page));
}
BENCHMARK(BM_MergeOnePageIntoTenThousand)->Unit(benchmark::kMicrosecond);

void BM_GatherTenThousandPeople(benchmark::State& state) {
  std::vector<core::PhoneContact> phone;
  std::vector<core::InboxContact> inbox;
  for (int i = 0; i < 10'000; ++i) {
    phone.push_back({"+1555" + std::to_string(1000000 + i), "Person " + std::to_string(i), std::nullopt,
                     std::nullopt, i % 50 == 0});
    inbox.push_back({"signal", "u" + std::to_string(i), "Person " + std::to_string(i * 3), std::nullopt,
                     std::nullopt, std::nullopt});
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(core::gather(phone, inbox));
}
BENCHMARK(BM_GatherTenThousandPeople)->Unit(benchmark::kMillisecond);

}  // namespace
