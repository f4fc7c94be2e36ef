// Username lookups at an account-keeping relay: the whole path of a "whois" as the hub hands it to the
// services (request parsing is the hub's and not counted), over a directory of many claimed names.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "base/bytes.h"
#include "relay/accounts/kept_services.h"

namespace {

struct Relay {
  explicit Relay(int names) {
    char tmpl[] = "/tmp/zk-directory-bench-XXXXXX";
    folder = mkdtemp(tmpl);
    kept = std::make_unique<relay::KeptServices>(
        folder, [this] { return now; }, std::vector<std::string>{});
    for (int i = 0; i < names; ++i) {
      relay::ServiceAsker owner{idOf(i), "A" + std::to_string(i), "", "192.0.2.1"};
      kept->take(owner, base::Json{{"dir", "claim"}, {"name", nameOf(i)}}, [](const base::OrderedJson&) {});
    }
  }
  ~Relay() {
    kept.reset();
    std::filesystem::remove_all(folder);
  }
  static std::string idOf(int i) {
    std::string hex = base::toHex(base::bytesOf(std::to_string(1'000'000 + i)));
    return (hex + std::string(32, '0')).substr(0, 32);
  }
  static std::string nameOf(int i) { return "user" + std::to_string(i); }

  std::filesystem::path folder;
  std::int64_t now = 1'800'000'000'000;
  std::unique_ptr<relay::KeptServices> kept;
};

void BM_WhoisLookup(benchmark::State& state) {
  const int names = static_cast<int>(state.range(0));
  Relay relay(names);
  std::mt19937 random(7);
  std::vector<base::Json> requests;
  for (int i = 0; i < 1024; ++i)
    requests.push_back(
        base::Json{{"dir", "whois"}, {"name", Relay::nameOf(static_cast<int>(random() % names))}});
  std::size_t answered = 0, at = 0, asker = 0;
  for (auto _ : state) {
    // A fresh asker every 100 lookups keeps every lookup within the hourly budget, as many clients would.
    relay::ServiceAsker who{Relay::idOf(names + static_cast<int>(asker++ / 100)), "", "", "192.0.2.9"};
    relay.kept->take(who, requests[at++ % requests.size()], [&](const base::OrderedJson& answer) {
      answered += answer.contains("id") ? 1 : 0;
      benchmark::DoNotOptimize(answer);
    });
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = static_cast<double>(answered) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WhoisLookup)->Arg(1'000)->Arg(20'000)->Unit(benchmark::kMicrosecond);

}  // namespace
