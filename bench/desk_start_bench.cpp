// Cold start of the desktop program against a plain GTK 3 window, measured the same way from outside:
// from starting the process to its window showing, to its first screen's words being readable (the
// welcome on a fresh data folder, the home shell on one with a username), and its resident memory after
// 10 s idle. Run under a virtual display: `xvfb-run -a -s "-screen 0 1920x1080x24"
// build/bench/desk_start_bench`.

#include <benchmark/benchmark.h>

#include "launcher/tests/desk_driver.h"

namespace {

namespace fs = std::filesystem;
using desk_driver::Program;
using Clock = std::chrono::steady_clock;

desk_driver::Session& session() {
  static fs::path home = [] {
    char tmpl[] = "/tmp/zk-desk-bench-XXXXXX";
    return fs::path(mkdtemp(tmpl));
  }();
  static desk_driver::Session* made = new desk_driver::Session(home / "home");
  return *made;
}

double seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Totals {
  double window = 0, words = 0, rss = 0;
};

// One start: the time to the window (shown only once its first frame is drawn), the time to `words`, and
// the memory after the idle wait, added to the totals.
void startOnce(benchmark::State& state, Totals& totals, const std::string& program, const std::string& words,
               const std::map<std::string, std::string>& settings, bool idle) {
  char tmpl[] = "/tmp/zk-desk-bench-run-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  if (!settings.empty()) {
    std::ofstream file(dir / "settings.json");
    file << "{";
    bool first = true;
    for (const auto& [key, value] : settings) {
      file << (first ? "" : ",") << '"' << key << "\":\"" << value << '"';
      first = false;
    }
    file << "}";
  }
  const auto started = Clock::now();
  Program p(session(), program, dir);
  AtspiAccessible* frame = Program::poll([&] { return p.shownFrame(); });
  const double toWindow = seconds(started);
  AtspiAccessible* shown = Program::poll([&] { return p.find(Program::withText(words)); });
  const double toWords = seconds(started);
  if (!frame || !shown) state.SkipWithError("the window or its words never showed");
  if (frame) g_object_unref(frame);
  if (shown) g_object_unref(shown);
  state.SetIterationTime(toWords);
  totals.window += toWindow;
  totals.words += toWords;
  if (idle) {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    totals.rss += static_cast<double>(p.rssKiB()) / 1024.0;
  }
  p.stop();
  fs::remove_all(dir);
}

void report(benchmark::State& state, const Totals& totals) {
  state.counters["first_frame_ms"] =
      benchmark::Counter(totals.window * 1000, benchmark::Counter::kAvgIterations);
  state.counters["screen_ms"] = benchmark::Counter(totals.words * 1000, benchmark::Counter::kAvgIterations);
  if (totals.rss > 0)
    state.counters["idle_rss_MiB"] = benchmark::Counter(totals.rss, benchmark::Counter::kAvgIterations);
}

void BM_DesktopFreshToWelcome(benchmark::State& state) {
  Totals totals;
  for (auto _ : state)
    startOnce(state, totals, ZELKO_DESKTOP_PROGRAM,
              "Pick a username. It is how people find you, and the name they see.", {}, state.range(0) != 0);
  report(state, totals);
}

void BM_DesktopResumedToShell(benchmark::State& state) {
  Totals totals;
  for (auto _ : state)
    startOnce(state, totals, ZELKO_DESKTOP_PROGRAM, "Messages", {{"me_username", "bench"}},
              state.range(0) != 0);
  report(state, totals);
}

void BM_PlainGtkWindow(benchmark::State& state) {
  Totals totals;
  for (auto _ : state)
    startOnce(state, totals, PLAIN_GTK_WINDOW, "Messages", {}, state.range(0) != 0);
  report(state, totals);
}

// Arg 0: start times only, five runs; arg 1: one run that also idles 10 s for the memory figure.
BENCHMARK(BM_DesktopFreshToWelcome)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(5);
BENCHMARK(BM_DesktopResumedToShell)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(5);
BENCHMARK(BM_PlainGtkWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(0)->Iterations(5);
BENCHMARK(BM_DesktopFreshToWelcome)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(1);
BENCHMARK(BM_DesktopResumedToShell)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(1);
BENCHMARK(BM_PlainGtkWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(1)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
