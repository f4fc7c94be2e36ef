// What clients send a hub: control messages and binary frames from two signed-in clients and one that never
// signed in, with the relay's clock and worker moving between them as the input says. Nothing may crash,
// leak or run away with memory, and the hub must stop cleanly afterwards.
#include <array>
#include <memory>
#include <vector>

#include "relay/fuzz/fuzz_input.h"
#include "relay/hub/hub.h"
#include "relay/hub/manual_clock.h"
#include "relay/hub/tests/fake_socket.h"
#include "relay/hub/tests/test_keys.h"
#include "relay/wire/hub_wire.h"

namespace {

using relay::testing::FakeSocket;
using relay::testing::TestKey;

const std::array<TestKey, 2>& keys() {
  static const std::array<TestKey, 2> made{};
  return made;
}

std::shared_ptr<FakeSocket> signIn(relay::Hub& hub, relay::ManualClock& clock, const TestKey& key) {
  auto socket = std::make_shared<FakeSocket>(clock);
  hub.attach(socket, "198.51.100.3");
  const auto challenge = base::fromHex(socket->texts().front()["hello"].get<std::string>());
  socket->say(base::Json{{"key", key.keyBase64()},
                         {"sig", key.signBase64(relay::wire::signedV1(*challenge))},
                         {"id", key.id()}});
  clock.runPosted();
  return socket;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  relay::fuzzing::FuzzInput in(data, size);
  relay::ManualClock clock;
  relay::ManualWorker worker;
  relay::HubFederation federation;
  relay::HubConfig config;
  config.names = {"relay.example"};
  relay::Hub hub(config, federation, clock, worker);
  hub.start();
  std::vector<std::shared_ptr<FakeSocket>> sockets{
      signIn(hub, clock, keys()[0]), signIn(hub, clock, keys()[1]), std::make_shared<FakeSocket>(clock)};
  hub.attach(sockets[2], "203.0.113.9");
  clock.runPosted();

  // Each step: bits 0-1 pick the socket, bits 2-4 the action, bit 7 widens it.
  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    auto& socket = sockets[(op & 3) % 3];
    const bool wide = op & 0x80;
    switch ((op >> 2) & 7) {
      case 0:
      case 1:
        socket->say(in.text());
        break;
      case 2:
      case 3:
        socket->sayBytes(in.piece());
        break;
      case 4:
        // Up to a little over four minutes at a time, or four hours when wide, for sweeps and ages.
        clock.advance(std::int64_t{in.byte()} * (wide ? 60'000 : 1'000));
        break;
      case 5:
        // The client goes away; a fresh stranger takes its place.
        socket->drop();
        clock.runPosted();
        socket = std::make_shared<FakeSocket>(clock);
        hub.attach(socket, "203.0.113.9");
        break;
      case 6: {
        // A packet frame to one of the signed-in accounts, whose ids no input can know: kind and sequence
        // number, the id, then the payload.
        base::Bytes frame{in.byte(), in.byte(), in.byte(), in.byte(), in.byte()};
        const auto id = base::fromHex(keys()[wide ? 1 : 0].id());
        frame.insert(frame.end(), id->begin(), id->end());
        const base::Bytes payload = in.piece();
        frame.insert(frame.end(), payload.begin(), payload.end());
        socket->sayBytes(frame);
        break;
      }
      case 7:
        // The relay's worker finishes what it was handed.
        worker.runAll();
        break;
    }
    clock.runPosted();
  }
  hub.stop();
  clock.runPosted();
  worker.runAll();
  return 0;
}
