// Making an account end to end: words, keys, Argon2id password key, sealing both backups, the signed put
// and adding the device, against a real zelko_relay --keep-accounts on loopback.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/net/account/tests/account_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace net;
using namespace net::account_test;

void BM_AccountCreate(benchmark::State& state) {
  char tmpl[] = "/tmp/zk-account-bench-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = tmpl;
  {
    relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort(), {"--keep-accounts"});
    for (auto _ : state) {
      state.PauseTiming();
      auto device = std::make_unique<Device>(relay.url());
      base::runUntil([&] { return device->carrier().state() == CarrierState::up; }, std::chrono::seconds(20));
      const AccountDraft draft = device->account.draft();
      state.ResumeTiming();
      benchmark::DoNotOptimize(wait(device->account.create(draft, "a benchmark password")));
      state.PauseTiming();
      device.reset();
      state.ResumeTiming();
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_AccountCreate)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
