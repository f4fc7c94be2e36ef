// Envelopes sealed, split, joined and opened through an in-memory carrier pair, end to end: one
// switchboard sends, the other publishes the envelope.
#include <benchmark/benchmark.h>

#include "app/net/switchboard/fs_store.h"
#include "app/net/switchboard/secrecy_engine.h"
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

// The same with forward secrecy on both devices (classic form), sealing and opening in the worker.
void ForwardSecretText(benchmark::State& state) {
  base::Clock& clock = base::Clock::system();
  MemoryFsStore aliceSettings, aliceSecrets, bobSettings, bobSecrets;
  const std::string aliceDevice(32, 'a'), bobDevice(32, 'b');
  ForwardSecrecy aliceFs(aliceDevice, aliceSettings, aliceSecrets, clock);
  ForwardSecrecy bobFs(bobDevice, bobSettings, bobSecrets, clock);
  aliceFs.setPqPreferred(false);
  bobFs.setPqPreferred(false);
  base::runUntilDone(aliceFs.tryLoad());
  base::runUntilDone(bobFs.tryLoad());
  base::runUntilDone(aliceFs.refresh());
  base::runUntilDone(bobFs.refresh());
  SecrecyEngine aliceEngine(aliceFs, aliceDevice), bobEngine(bobFs, bobDevice);
  MemoryWire wire;
  const CarrierTraits traits{61440, 1, false, false, false, std::chrono::seconds(4), false};
  MemoryCarrier a("mem", traits, aliceId, wire, clock);
  MemoryCarrier b("mem", traits, bobId, wire, clock);
  FakePeers alicePeers, bobPeers;
  const base::Bytes key = World::keyOf(aliceId, bobId);
  alicePeers.peers[bobId] = Peer{bobId, key, std::nullopt, std::nullopt};
  bobPeers.peers[aliceId] = Peer{aliceId, key, std::nullopt, std::nullopt};
  Switchboard alice({&a}, &aliceEngine, aliceId, alicePeers, clock);
  Switchboard bob({&b}, &bobEngine, bobId, bobPeers, clock);
  std::size_t atBob = 0, atAlice = 0;
  auto s1 = bob.received().listen([&](const Received&) { ++atBob; });
  auto s2 = alice.received().listen([&](const Received&) { ++atAlice; });
  auto text = [] {
    Envelope::Options o;
    o.ack = false;
    o.body = {{"t", std::string(200, 'x')}};
    return Envelope("text", std::move(o));
  };
  // Each side learns the other's bundle first.
  alice.send(alicePeers.peers[bobId], text());
  base::runUntil([&] { return atBob == 1; });
  bob.send(bobPeers.peers[aliceId], text());
  base::runUntil([&] { return atAlice == 1; });
  double forwardSecret = 0;
  for (auto _ : state) {
    const std::size_t before = atBob;
    auto task = alice.send(alicePeers.peers[bobId], text());
    base::runUntil([&] { return atBob > before && task.isDone(); });
    forwardSecret += !a.sent.empty() && a.sent.back().bytes[0] == 0x15;
    a.sent.clear();
    b.sent.clear();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fs_share"] = forwardSecret / static_cast<double>(state.iterations());
}

BENCHMARK(TextOverRelaySizedCarrier);
BENCHMARK(ForwardSecretText);
BENCHMARK(MebibyteSplitInto61440ByteParts)->Unit(benchmark::kMillisecond);
BENCHMARK(TextSplitForASmallRadio);

}  // namespace
