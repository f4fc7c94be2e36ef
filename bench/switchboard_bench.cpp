// Envelopes sealed, split, joined and opened through an in-memory carrier pair, end to end: one
// switchboard sends, the other publishes the envelope.
#include <benchmark/benchmark.h>

#include "app/net/switchboard/tests/switchboard_harness.h"

namespace {

using namespace net;
using namespace net::testing;

void run(benchmark::State& state, std::size_t bodySize, CarrierTraits traits) {
  base::Clock& clock = base::Clock::system();
  MemoryWire wire;
  FakePeers alicePeers, bobPeers;
  const base::Bytes key = World::keyOf(aliceId, bobId);
  alicePeers.peers[bobId] = Peer{bobId, key, std::nullopt, std::nullopt};
  bobPeers.peers[aliceId] = Peer{aliceId, key, std::nullopt, std::nullopt};
  MemoryCarrier a("mem", traits, aliceId, wire, clock);
  MemoryCarrier b("mem", traits, bobId, wire, clock);
  Switchboard alice({&a}, nullptr, aliceId, alicePeers, clock);
  Switchboard bob({&b}, nullptr, bobId, bobPeers, clock);
  PartJoiner::Caps caps;
  caps.bytesPerSender = caps.bytesInTotal = 4 * 1024 * 1024;
  bob.setPartCaps(caps);
  std::size_t received = 0;
  auto sub = bob.received().listen([&](const Received&) { ++received; });
  const std::string words(bodySize, 'x');
  for (auto _ : state) {
    Envelope::Options o;
    o.ack = false;
    o.body = {{"t", words}};
    const std::size_t before = received;
    auto task = alice.send(alicePeers.peers[bobId], Envelope("text", std::move(o)));
    base::runUntil([&] { return received > before && task.isDone(); });
    a.sent.clear();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bodySize));
}

void TextOverRelaySizedCarrier(benchmark::State& state) {
  run(state, 200, CarrierTraits{61440, 1, false, false, false, std::chrono::seconds(4), false});
}
void MebibyteSplitInto61440ByteParts(benchmark::State& state) {
  run(state, 1 << 20, CarrierTraits{61440, 32, false, false, false, std::chrono::seconds(4), false});
}
void TextSplitForASmallRadio(benchmark::State& state) {
  run(state, 200, CarrierTraits{200, 6, false, false, false, std::chrono::seconds(4), false});
}

BENCHMARK(TextOverRelaySizedCarrier);
BENCHMARK(MebibyteSplitInto61440ByteParts)->Unit(benchmark::kMillisecond);
BENCHMARK(TextSplitForASmallRadio);

}  // namespace
