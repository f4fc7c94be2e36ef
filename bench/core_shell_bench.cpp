// The shell's costs: a full frame at 1920x1080 with the list, a conversation in the pane and a detail aside
// beside it (build, layout and paint, headless), and the quick switcher's ranking over 5,000 entries.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/logic/command_ranking.h"

namespace {

namespace ui = engine::ui;

ui::Child lines(const std::string& prefix, int count) {
  ui::Children rows;
  for (int i = 0; i < count; ++i) {
    ui::TextStyle style;
    style.size = 14;
    rows.push_back(std::make_shared<ui::Padding>(
        ui::EdgeInsets::symmetric(16, 6),
        std::make_shared<ui::Text>(
            prefix + " " + std::to_string(i) + ": a line of text long enough to wrap or not", style)));
  }
  auto column = std::make_shared<ui::Column>(rows);
  column->crossAxisAlignment = ui::CrossAxisAlignment::start;
  return column;
}

void ShellFrameWithConversationAndDetail(benchmark::State& state) {
  core::Sms sms;
  sms.install(std::make_shared<core::MemoryCalls>());
  core::AppState settings(sms);
  core::ShellPages& pages = core::shellPages();
  pages.conversations = [](ui::BuildContext&, bool, bool) -> ui::Child {
    return std::make_shared<core::ZelkoPage>("Messages", lines("Conversation", 24));
  };
  pages.conversation = [](std::int64_t, const std::vector<core::Person>&,
                          const std::optional<std::string>&) -> ui::Child {
    return std::make_shared<core::ZelkoPage>("Ann Lee", lines("Message", 30));
  };
  ui::Harness h({1920, 1080});
  ui::MediaData media;
  media.size = {1920, 1080};
  h.root().setMedia(media);
  h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
  h.settle();
  core::AppShellState& shell = *core::AppShellState::current();
  shell.openThread(11, {});
  h.settle();
  shell.openAside({"details", [](ui::BuildContext&, std::function<void()>) { return lines("Detail", 12); }});
  h.settle();
  long long unread = 0;
  for (auto _ : state) {
    shell.unreadCount.set(++unread % 50);  // rebuilds the shell and its rings
    h.root().relayoutAll();
    h.pump();
  }
  pages = core::ShellPages{};
}
BENCHMARK(ShellFrameWithConversationAndDetail)->Unit(benchmark::kMillisecond);

void QuickSwitcherRanking5000(benchmark::State& state) {
  std::vector<vendrel::CommandDescriptor> entries;
  const char* names[] = {"Ann", "Bo", "Cy", "Dana", "Eli", "Fay", "Gus", "Hana", "Ivo", "Jo"};
  for (int i = 0; i < 5000; ++i) {
    vendrel::CommandDescriptor entry;
    entry.id = "c:" + std::to_string(i);
    entry.title = std::string(names[i % 10]) + " " + names[(i / 10) % 10] + " " + std::to_string(i);
    entry.group = "Conversations";
    entry.keywords = "+1555" + std::to_string(1000000 + i);
    entries.push_back(std::move(entry));
  }
  const std::string queries[] = {"a", "an", "ann b", "555100", "dana 42"};
  size_t n = 0, found = 0;
  for (auto _ : state) {
    auto matches = vendrel::matchCommands(entries, queries[n++ % 5]);
    found += matches.size();
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches_per_query"] = static_cast<double>(found) / static_cast<double>(n ? n : 1);
}
BENCHMARK(QuickSwitcherRanking5000)->Unit(benchmark::kMicrosecond);

}  // namespace
