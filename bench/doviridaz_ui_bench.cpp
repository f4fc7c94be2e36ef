// The conversation list with 10,000 conversations: arranging the rows of one build, one scroll frame, and
// one incoming message (the feed patched, the list rebuilt and drawn).

#include <benchmark/benchmark.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/conversations/conversation_list_model.h"
#include "app/doviridaz/ui/conversations/conversations_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"

namespace {

using core::Json;
namespace ui = engine::ui;

constexpr std::int64_t kRows = 10000;

struct World {
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  doviridaz::ListNeighbours neighbours;
  World() {
    sms.install(calls);
    for (std::int64_t id = 1; id <= kRows; ++id)
      calls->threads()[id] = Json{{"id", id},
                                  {"date", 1'765'000'000'000 - id * 60000},
                                  {"snippet", "message number " + std::to_string(id)},
                                  {"unread", id % 7 == 0},
                                  {"pinned", id % 500 == 0},
                                  {"people", Json::array({{{"name", "Person " + std::to_string(id)},
                                                           {"address", "+1555" + std::to_string(id)}}})}};
  }
};

void BM_ArrangeTenThousand(benchmark::State& state) {
  World world;
  doviridaz::ConversationListModel model(world.sms, false, world.neighbours);
  base::runUntilDone(model.load(), std::chrono::seconds(60));
  for (auto _ : state)
    benchmark::DoNotOptimize(model.arrange().size());
}
BENCHMARK(BM_ArrangeTenThousand)->Unit(benchmark::kMillisecond);

struct Screen {
  World world;
  ui::Harness harness{{420, 800}};
  Screen() {
    harness.pump(settings::testing::themed(std::make_shared<doviridaz::ConversationsScreen>(world.sms, world.neighbours)));
    for (int i = 0; i < 20 && !(doviridaz::ConversationsScreen::live() && doviridaz::ConversationsScreen::live()->loaded() &&
                                !doviridaz::ConversationsScreen::live()->feed().loading());
         ++i) {
      base::drain();
      harness.pump();
    }
    base::drain();
    harness.settle();
  }
};

void BM_ScrollFrame(benchmark::State& state) {
  Screen screen;
  double dy = 90;
  int frames = 0;
  for (auto _ : state) {
    screen.harness.scroll({200, 400}, dy);
    screen.harness.pump();
    if (++frames % 200 == 0) dy = -dy;
  }
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond);

void BM_IncomingMessage(benchmark::State& state) {
  Screen screen;
  auto* model = doviridaz::ConversationsScreen::live();
  std::int64_t n = 0;
  for (auto _ : state) {
    const std::int64_t thread = 1 + (n++ % 5);
    model->feed().patch(thread, [n](const core::Conversation& c) {
      auto next = c;
      next.snippet = "new text " + std::to_string(n);
      next.unread = true;
      return next;
    });
    base::drain();
    screen.harness.pump();
  }
}
BENCHMARK(BM_IncomingMessage)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The feed's own share of an incoming message: patching one row of 10,000.
void BM_FeedPatchOnly(benchmark::State& state) {
  World world;
  doviridaz::ConversationListModel model(world.sms, false, world.neighbours);
  base::runUntilDone(model.load(), std::chrono::seconds(60));
  std::int64_t n = 0;
  for (auto _ : state) {
    model.feed().patch(1 + (n++ % 5), [n](const core::Conversation& c) {
      auto next = c;
      next.snippet = "new text " + std::to_string(n);
      return next;
    });
    base::drain();
  }
}
BENCHMARK(BM_FeedPatchOnly)->Unit(benchmark::kMillisecond);

}  // namespace
