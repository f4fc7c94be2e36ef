// A thread of 10,000 messages drawn as bubbles in the reversed chat list: the first frame, one scroll frame,
// and one incoming message while the user reads 3,000 pixels up.

#include <benchmark/benchmark.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/jump_to_latest.h"
#include "app/doviridaz/ui/thread/message_bubble.h"
#include "app/doviridaz/ui/thread/row_heights.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/looks/choices.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"

namespace {

namespace ui = engine::ui;
using doviridaz::ChatListView;
using doviridaz::ChatScrollController;

constexpr int kMessages = 10000;

struct Thread {
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  looks::MemoryChoices choices;
  std::vector<core::Message> messages;  // newest first
  Thread() {
    sms.install(calls);
    for (int i = 0; i < kMessages; ++i)
      add(i, false);
  }
  void add(int i, bool front) {
    core::Message m;
    m.id = i;
    m.kind = "sms";
    m.outgoing = i % 3 == 0;
    m.body = i % 7 == 0 ? "A longer message that wraps over a couple of lines in the bubble, with a link "
                          "https://example.org and **some** markup in it, number " +
                              std::to_string(i)
                        : "message " + std::to_string(i);
    if (front)
      messages.insert(messages.begin(), m);
    else
      messages.push_back(m);
  }
  ui::Child app(ChatScrollController& c, const std::string& key) {
    auto* self = this;
    auto list = std::make_shared<ChatListView>(
        c, key, static_cast<int>(messages.size()),
        [self](int i) -> ui::Child {
          auto b = std::make_shared<doviridaz::MessageBubble>(self->messages[i]);
          b->sms = &self->sms;
          b->choices = &self->choices;
          b->desktop = true;
          b->foot = "10:42";
          return ui::keyed(ui::Key("row-" + self->messages[i].key()), b);
        },
        [self](int i) { return self->messages[i].key(); });
    auto jump = std::make_shared<doviridaz::JumpToLatest>(
        c, key, [](int) { return std::optional<std::string>(); }, ui::EdgeInsets{0, 0, 16, 16}, list);
    return settings::testing::themed(jump);
  }
};

void BM_FirstFrameOfTenThousand(benchmark::State& state) {
  Thread t;
  ui::Harness h{{900, 800}};
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ChatScrollController c;
    std::string key = "sms:bench-first-" + std::to_string(round++);
    state.ResumeTiming();
    h.pump(t.app(c, key));
    state.PauseTiming();
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
    doviridaz::ScrollMemory::forgetAll("");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrameOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  Thread t;
  ui::Harness h{{900, 800}};
  ChatScrollController c;
  h.pump(t.app(c, "sms:bench-scroll"));
  double step = 40;
  for (auto _ : state) {
    if (c.pixels() > 200000) step = -40;
    if (c.pixels() < 100) step = 40;
    c.scrollBy(step, false);
    h.pump();
  }
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_IncomingWhileScrolledUp(benchmark::State& state) {
  Thread t;
  ui::Harness h{{900, 800}};
  ChatScrollController c;
  h.pump(t.app(c, "sms:bench-incoming"));
  c.jumpTo(3000);
  h.pump();
  int next = kMessages;
  for (auto _ : state) {
    state.PauseTiming();
    t.add(next++, true);  // the thread's own list work is not the view's
    state.ResumeTiming();
    h.pump(t.app(c, "sms:bench-incoming"));
  }
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}
BENCHMARK(BM_IncomingWhileScrolledUp)->Unit(benchmark::kMicrosecond);

}  // namespace
