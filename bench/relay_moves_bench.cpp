// What a full move ledger costs: moves.json written and read back with 100,000 entries, which is as far as
// the ledger grows before new moves are refused. The heap the loaded ledger takes is a counter.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <memory>

#include "base/private_file.h"
#include "relay/hub/manual_clock.h"
#include "relay/hub/tests/test_keys.h"
#include "relay/moves/relay_moves.h"
#include "relay/wire/hub_wire.h"

namespace {

namespace fs = std::filesystem;
using relay::testing::TestKey;

std::int64_t heapInUse() {
  return static_cast<std::int64_t>(::mallinfo2().uordblks);
}

// A folder holding moves.json with n entries; the statements are well formed but carry no real signatures,
// which loading does not check.
const fs::path& fullLedger() {
  static const fs::path folder = [] {
    const std::size_t n = relay::RelayMoves::kMostEntries;
    char tmpl[] = "/tmp/zk-moves-bench-XXXXXX";
    fs::path at = ::mkdtemp(tmpl);
    TestKey to;
    const std::string sig = base::toBase64(base::Bytes(64, 7));
    base::OrderedJson moves = base::OrderedJson::object();
    for (std::size_t i = 0; i < n; ++i) {
      TestKey from;
      base::OrderedJson move;
      move["v"] = 1;
      move["o"] = from.id();
      move["ok"] = from.keyBase64();
      move["n"] = to.id();
      move["nk"] = to.keyBase64();
      move["t"] = 1'700'000'000'000;
      move["d"] = "";
      move["so"] = sig;
      move["sn"] = sig;
      base::OrderedJson entry;
      entry["move"] = move;
      entry["listed"] = false;
      entry["at"] = 1'700'000'000'000;
      entry["settled"] = true;
      moves[from.id()] = entry;
    }
    base::OrderedJson file;
    file["v"] = 1;
    file["moves"] = std::move(moves);
    base::writePrivateFile(at / "moves.json", base::compact(file));
    return at;
  }();
  return folder;
}

void BM_LoadFullLedger(benchmark::State& state) {
  fullLedger();
  relay::ManualClock clock;
  for (auto _ : state) {
    const std::int64_t before = heapInUse();
    auto moves = std::make_unique<relay::RelayMoves>(fullLedger(), clock);
    moves->load();
    state.counters["entries"] = static_cast<double>(moves->size());
    state.counters["heap_MiB"] = static_cast<double>(heapInUse() - before) / (1 << 20);
    state.PauseTiming();
    moves.reset();
    state.ResumeTiming();
  }
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(fullLedger() / "moves.json")) / (1 << 20);
}
BENCHMARK(BM_LoadFullLedger)->Unit(benchmark::kMillisecond)->Iterations(3);

base::Json moveJson(const TestKey& from, const TestKey& to, std::int64_t t) {
  const auto signedBytes =
      relay::wire::moveSignedBytes("", to.id(), to.publicKey(), from.id(), from.publicKey(), t);
  const auto so = from.sign(signedBytes);
  const auto sn = to.sign(relay::wire::moveCountersignedBytes(signedBytes, so));
  return base::Json{{"v", 1},       {"o", from.id()},           {"ok", from.keyBase64()},
                    {"n", to.id()}, {"nk", to.keyBase64()},     {"t", t},
                    {"d", ""},      {"so", base::toBase64(so)}, {"sn", base::toBase64(sn)}};
}

// The hub saves two seconds after a change; each save writes the whole file again.
void BM_SaveFullLedger(benchmark::State& state) {
  relay::ManualClock clock;
  relay::RelayMoves moves(fullLedger(), clock, relay::RelayMoves::kMostEntries + 100);
  moves.load();
  for (auto _ : state) {
    state.PauseTiming();
    TestKey from, to;
    moves.take(moveJson(from, to, clock.now()));
    state.ResumeTiming();
    moves.save();
  }
}
BENCHMARK(BM_SaveFullLedger)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
