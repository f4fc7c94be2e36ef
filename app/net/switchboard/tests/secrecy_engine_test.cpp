#include <gtest/gtest.h>

#include "app/net/sealing/tests/fs_fakes.h"
#include "app/net/switchboard/secrecy_engine.h"
#include "app/net/switchboard/tests/switchboard_harness.h"

namespace net {
namespace {

using namespace net::testing;

// Two devices with real forward secrecy: the first envelope carries the sender's bundle under the plain
// seal; once each side heard the other's bundle, envelopes travel forward-secret and still open.
TEST(SwitchboardWithForwardSecrecy, EnvelopesGoForwardSecretOnceBundlesAreKnown) {
  base::FakeClock clock;
  base::Clock::setCurrent(&clock);
  {
    InlineWorker worker;
    MemoryStore aliceSettings, aliceSecrets, bobSettings, bobSecrets;
    const std::string aliceDevice(32, 'a'), bobDevice(32, 'b');
    ForwardSecrecy aliceFs(aliceDevice, aliceSettings, aliceSecrets, clock, worker);
    ForwardSecrecy bobFs(bobDevice, bobSettings, bobSecrets, clock, worker);
    ASSERT_TRUE(base::runUntilDone(aliceFs.tryLoad()));
    ASSERT_TRUE(base::runUntilDone(bobFs.tryLoad()));
    base::runUntilDone(aliceFs.refresh());
    base::runUntilDone(bobFs.refresh());
    SecrecyEngine aliceEngine(aliceFs, aliceDevice), bobEngine(bobFs, bobDevice);

    MemoryWire wire;
    MemoryCarrier aliceHub("hub", traitsOf("hub"), aliceId, wire, clock);
    MemoryCarrier bobHub("hub", traitsOf("hub"), bobId, wire, clock);
    const base::Bytes key = World::keyOf(aliceId, bobId);
    FakePeers alicePeers, bobPeers;
    alicePeers.peers[bobId] = Peer{bobId, key, std::nullopt, std::nullopt};
    bobPeers.peers[aliceId] = Peer{aliceId, key, std::nullopt, std::nullopt};
    Switchboard alice({&aliceHub}, &aliceEngine, aliceId, alicePeers, clock);
    Switchboard bob({&bobHub}, &bobEngine, bobId, bobPeers, clock);
    std::vector<Received> atAlice, atBob;
    auto s1 = alice.received().listen([&](const Received& r) { atAlice.push_back(r); });
    auto s2 = bob.received().listen([&](const Received& r) { atBob.push_back(r); });

    auto say = [&](Switchboard& from, const Peer& to, const std::string& words) {
      Envelope::Options o;
      o.body = {{"t", words}};
      return base::runUntilDone(from.send(to, Envelope("text", o)));
    };
    EXPECT_TRUE(say(alice, alicePeers.peers[bobId], "first").acked);
    EXPECT_EQ(aliceHub.sent.back().bytes[0], 0x11);  // nothing known of Bob's devices yet
    EXPECT_EQ(bobFs.devicesOf(aliceId), std::set<std::string>{aliceDevice});

    EXPECT_TRUE(say(bob, bobPeers.peers[aliceId], "second").acked);
    EXPECT_EQ(bobHub.sent.back().bytes[0], 0x15);
    EXPECT_TRUE(say(alice, alicePeers.peers[bobId], "third").acked);
    EXPECT_EQ(aliceHub.sent.back().bytes[0], 0x15);

    base::drain();
    ASSERT_EQ(atBob.size(), 2u);
    ASSERT_EQ(atAlice.size(), 1u);
    EXPECT_EQ(atBob[1].envelope.body()["t"], "third");
    EXPECT_EQ(atAlice[0].envelope.body()["t"], "second");
  }
  base::drain();
  base::Clock::setCurrent(nullptr);
}

}  // namespace
}  // namespace net
