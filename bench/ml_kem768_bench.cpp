// ML-KEM-768 operations per second on one core, through the app's MlKem768 (own implementation) and through
// the native library's C entry points. Compare with ml_kem768_noble.mjs for an independent implementation.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/net/sealing/ml_kem768.h"
#include "native/src/ffi/zelko_p2p.h"

namespace {

using net::MlKem768;
using Buffer = std::vector<std::uint8_t>;

void fixedRandom(std::span<std::uint8_t> out) {
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::uint8_t>(i * 7 + 1);
}

const Buffer kSeed(64, 0x42);

void appKeyPair(benchmark::State& state) {
  const MlKem768 kem(nullptr, fixedRandom);
  for (auto _ : state)
    benchmark::DoNotOptimize(kem.keyPairFromSeed(kSeed));
  state.SetItemsProcessed(state.iterations());
}

void appEncapsulate(benchmark::State& state) {
  const MlKem768 kem(nullptr, fixedRandom);
  const auto pair = kem.keyPairFromSeed(kSeed);
  for (auto _ : state)
    benchmark::DoNotOptimize(kem.encapsulate(pair.ek));
  state.SetItemsProcessed(state.iterations());
}

void appDecapsulate(benchmark::State& state) {
  const MlKem768 kem(nullptr, fixedRandom);
  const auto pair = kem.keyPairFromSeed(kSeed);
  const auto sealed = kem.encapsulate(pair.ek);
  for (auto _ : state)
    benchmark::DoNotOptimize(kem.decapsulate(pair.dk, sealed.ciphertext));
  state.SetItemsProcessed(state.iterations());
}

void nativeKeyPair(benchmark::State& state) {
  Buffer ek(1184), dk(2400);
  for (auto _ : state)
    benchmark::DoNotOptimize(zelko_mlkem768_keypair(kSeed.data(), ek.data(), dk.data()));
  state.SetItemsProcessed(state.iterations());
}

void nativeEncaps(benchmark::State& state) {
  Buffer ek(1184), dk(2400), m(32, 3), ct(1088), ss(32);
  zelko_mlkem768_keypair(kSeed.data(), ek.data(), dk.data());
  for (auto _ : state)
    benchmark::DoNotOptimize(zelko_mlkem768_encaps(ek.data(), m.data(), ct.data(), ss.data()));
  state.SetItemsProcessed(state.iterations());
}

void nativeDecaps(benchmark::State& state) {
  Buffer ek(1184), dk(2400), m(32, 3), ct(1088), ss(32);
  zelko_mlkem768_keypair(kSeed.data(), ek.data(), dk.data());
  zelko_mlkem768_encaps(ek.data(), m.data(), ct.data(), ss.data());
  for (auto _ : state)
    benchmark::DoNotOptimize(zelko_mlkem768_decaps(dk.data(), ct.data(), ss.data()));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(appKeyPair);
BENCHMARK(appEncapsulate);
BENCHMARK(appDecapsulate);
BENCHMARK(nativeKeyPair);
BENCHMARK(nativeEncaps);
BENCHMARK(nativeDecaps);

}  // namespace
