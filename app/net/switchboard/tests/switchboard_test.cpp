#include <gtest/gtest.h>

#include "app/net/switchboard/tests/switchboard_harness.h"

namespace net {
namespace {

using namespace net::testing;
using namespace std::chrono_literals;

class SwitchboardTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Clock::setCurrent(&clock); }
  void TearDown() override {
    // Let every wait still running end while the clock it was timed on exists.
    clock.advance(std::chrono::hours(1));
    World::settle();
    base::Clock::setCurrent(nullptr);
  }

  Delivery finish(const base::Task<Delivery>& task) {
    World::settle();
    EXPECT_TRUE(task.isDone());
    return task.result();
  }

  static Envelope text(std::string words, std::string id = "e1") {
    Envelope::Options o;
    o.id = std::move(id);
    o.body = {{"t", std::move(words)}};
    return Envelope("text", std::move(o));
  }

  base::FakeClock clock;
  World world{clock};
};

TEST_F(SwitchboardTest, AnEnvelopeGoesOverTheRelayAndIsAcknowledged) {
  Device& alice = world.add(aliceId, {"hub", "p2p"});
  Device& bob = world.add(bobId, {"hub", "p2p"});
  auto task = alice.board->send(alice.peers.peers[bobId], text("hi"));
  Delivery d = finish(task);
  EXPECT_EQ(d.toString(), "Delivery(e1 via hub, acked)");
  ASSERT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob.received[0].envelope.body()["t"], "hi");
  EXPECT_EQ(bob.received[0].via, "hub");
  EXPECT_EQ(bob.received[0].peer.id, aliceId);
  EXPECT_EQ(alice.acked, std::vector<std::string>{"e1"});
  EXPECT_EQ(alice.board->unackedCount(), 0u);
  // The packet on the wire is plain-sealed, and the ack went back quietly.
  EXPECT_EQ(alice["hub"].sent[0].bytes[0], 0x11);
  EXPECT_EQ(bob["hub"].sent[0].how, "quiet");
  EXPECT_EQ(alice.board->used().find(bobId)->sentBy, "hub");
  EXPECT_EQ(bob.board->used().find(aliceId)->cameBy, "hub");
}

TEST_F(SwitchboardTest, WhenTheFirstCarrierLosesThePacketTheNextLinkCarriesIt) {
  Device& alice = world.add(aliceId, {"hub", "p2p"});
  Device& bob = world.add(bobId, {"hub", "p2p"});
  alice["hub"].lose = [](std::size_t) { return true; };
  auto task = alice.board->send(alice.peers.peers[bobId], text("hi"));
  World::settle();
  EXPECT_FALSE(task.isDone());
  clock.advance(4s);
  Delivery d = finish(task);
  EXPECT_EQ(d.via, "p2p");
  EXPECT_TRUE(d.acked);
  EXPECT_EQ(d.reasons, (std::vector<std::string>{"hub", "p2p"}));
  EXPECT_EQ(alice["p2p"].sent[0].how, "linked");
  ASSERT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob["p2p"].sent[0].how, "on");  // the ack answers on the link it came by
}

TEST_F(SwitchboardTest, NoAcknowledgementInTimeGivesTheProvisionalDelivery) {
  Device& alice = world.add(aliceId, {"hub", "p2p"});
  world.add(bobId, {"hub", "p2p"});
  alice["hub"].lose = [](std::size_t) { return true; };
  alice["p2p"].linkOpen = false;
  auto task = alice.board->send(alice.peers.peers[bobId], text("hi"));
  World::settle();
  clock.advance(4s);
  Delivery d = finish(task);
  EXPECT_EQ(d.toString(), "Delivery(e1 via hub)");
  EXPECT_FALSE(d.acked);
  EXPECT_EQ(alice.board->unackedCount(), 1u);
}

TEST_F(SwitchboardTest, OneAcknowledgementNeverEndsAnotherPeersWait) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  Device& carol = world.add(carolId, {"hub"});
  alice["hub"].lose = [](std::size_t) { return true; };
  auto toBob = alice.board->send(alice.peers.peers[bobId], text("hi", "same"));
  auto toCarol = alice.board->send(alice.peers.peers[carolId], text("hi", "same"));
  World::settle();
  // Carol acknowledges the shared id: her send ends acknowledged, Bob's keeps waiting.
  Envelope::Options o;
  o.ack = false;
  o.body = {{"i", "same"}};
  carol.board->send(carol.peers.peers[aliceId], Envelope("ack", o));
  World::settle();
  ASSERT_TRUE(toCarol.isDone());
  EXPECT_TRUE(toCarol.result().acked);
  EXPECT_FALSE(toBob.isDone());
  EXPECT_FALSE(alice.board->held(carolId, "same"));
  EXPECT_TRUE(alice.board->held(bobId, "same"));
  clock.advance(4s);
  EXPECT_FALSE(finish(toBob).acked);
  (void)bob;
}

TEST_F(SwitchboardTest, PartsJoinUnderReorderingAndDuplicationOnASmallCarrier) {
  Device& alice = world.add(aliceId, {"lora"});
  Device& bob = world.add(bobId, {"lora"});
  alice["lora"].reorder = true;
  alice["lora"].duplicate = true;
  auto task = alice.board->send(alice.peers.peers[bobId], text(std::string(400, 'x')));
  Delivery d = finish(task);
  EXPECT_EQ(d.toString(), "Delivery(e1 via lora)");
  EXPECT_EQ(alice["lora"].sent.size(), 3u);
  alice["lora"].flush();
  World::settle();
  ASSERT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob.received[0].envelope.body()["t"], std::string(400, 'x'));
}

TEST_F(SwitchboardTest, AMissingPartLeavesTheEnvelopeUnpublished) {
  Device& alice = world.add(aliceId, {"lora"});
  Device& bob = world.add(bobId, {"lora"});
  alice["lora"].lose = [](std::size_t n) { return n == 1; };
  finish(alice.board->send(alice.peers.peers[bobId], text(std::string(400, 'x'))));
  World::settle();
  EXPECT_TRUE(bob.received.empty());
}

TEST_F(SwitchboardTest, TooManyPartsLeaveASmallCarrierOut) {
  Device& alice = world.add(aliceId, {"lora"});
  world.add(bobId, {"lora"});
  Delivery d = finish(alice.board->send(alice.peers.peers[bobId], text(std::string(1200, 'x'))));
  EXPECT_EQ(d.toString(), "Delivery(e1 not sent: no route reaches them now)");
  EXPECT_TRUE(alice["lora"].sent.empty());
}

TEST_F(SwitchboardTest, AKeyRequestResendsWhatWasNotAcknowledged) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  alice["hub"].lose = [](std::size_t n) { return n == 0; };
  auto first = alice.board->send(alice.peers.peers[bobId], text("hi"));
  World::settle();
  clock.advance(4s);
  EXPECT_FALSE(finish(first).acked);
  EXPECT_TRUE(bob.received.empty());

  clock.advance(290s);
  Envelope::Options o;
  o.ack = false;
  bob.board->send(bob.peers.peers[aliceId], Envelope("fsk", o));
  World::settle();
  ASSERT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob.received[0].envelope.id(), "e1");
  EXPECT_EQ(alice.board->unackedCount(), 0u);
  EXPECT_EQ(alice.acked, std::vector<std::string>{"e1"});
}

TEST_F(SwitchboardTest, NothingIsResentAfterFiveMinutes) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  alice["hub"].lose = [](std::size_t n) { return n == 0; };
  auto first = alice.board->send(alice.peers.peers[bobId], text("hi"));
  World::settle();
  clock.advance(301s);
  finish(first);
  Envelope::Options o;
  o.ack = false;
  bob.board->send(bob.peers.peers[aliceId], Envelope("fsk", o));
  World::settle();
  EXPECT_TRUE(bob.received.empty());
  EXPECT_FALSE(alice.board->held(bobId, "e1"));
}

TEST_F(SwitchboardTest, AHeldEnvelopeIsAlsoPushedOverAnOpenLink) {
  Device& alice = world.add(aliceId, {"hub", "p2p"});
  Device& bob = world.add(bobId, {"hub", "p2p"});
  alice["hub"].answer = Handed::held;
  alice["hub"].lose = [](std::size_t) { return true; };  // the relay keeps it for later
  Delivery d = finish(alice.board->send(alice.peers.peers[bobId], text("hi")));
  EXPECT_EQ(d.toString(), "Delivery(e1 via hub, held)");
  EXPECT_EQ(d.reasons, (std::vector<std::string>{"hub", "p2p"}));
  ASSERT_EQ(alice["p2p"].sent.size(), 1u);
  EXPECT_EQ(alice["p2p"].sent[0].how, "linked");
  ASSERT_EQ(bob.received.size(), 1u);
  // Acknowledged over the link: no longer held for resending.
  EXPECT_EQ(alice.acked, std::vector<std::string>{"e1"});
  EXPECT_FALSE(alice.board->held(bobId, "e1"));
}

TEST_F(SwitchboardTest, HeldForAnUnreachablePeerAndUrgentSendsGoOn) {
  Device& alice = world.add(aliceId, {"hub", "p2p", "lora"});
  world.add(bobId, {"hub", "p2p", "lora"});
  alice["hub"].answer = Handed::held;
  alice["hub"].lose = [](std::size_t) { return true; };
  alice["p2p"].linkOpen = false;
  alice["lora"].lose = [](std::size_t) { return true; };
  alice["lora"].failOn = 0;
  Envelope::Options o;
  o.id = "call1";
  o.body = {{"t", "call"}, {"i", "c"}};
  Switchboard::SendOptions urgent;
  urgent.urgent = true;
  Delivery d = finish(alice.board->send(alice.peers.peers[bobId], Envelope("voice", o), urgent));
  EXPECT_EQ(d.toString(), "Delivery(call1 via hub, held)");
  EXPECT_EQ(d.reasons, (std::vector<std::string>{"hub", "lora: the line broke"}));
  EXPECT_TRUE(alice["p2p"].sent.empty());
  // A call invitation is held for 35 s after its time only.
  EXPECT_TRUE(alice.board->held(bobId, "call1"));
  clock.advance(36s);
  EXPECT_FALSE(alice.board->held(bobId, "call1"));
}

TEST_F(SwitchboardTest, TheSameEnvelopeOverTwoCarriersIsPublishedOnceAndAcknowledgedTwice) {
  Device& alice = world.add(aliceId, {"hub", "p2p"});
  Device& bob = world.add(bobId, {"hub", "p2p"});
  Envelope e = text("hi");
  const base::Bytes packet =
      Packet::wrap(aliceId, NetCrypto::seal(*bob.peers.peers[aliceId].key, e.encode()), true);
  Arrived a;
  a.bytes = packet;
  a.from = aliceId;
  bob["hub"].inject(a);
  bob["p2p"].inject(a);
  World::settle();
  EXPECT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob["hub"].sent.size() + bob["p2p"].sent.size(), 2u);
  EXPECT_EQ(alice.acked.size(), 2u);
}

TEST_F(SwitchboardTest, MalformedAndUnwantedArrivalsAreDroppedWithoutHarm) {
  Device& alice = world.add(aliceId, {"hub", "lora"});
  Device& bob = world.add(bobId, {"hub", "lora"});
  (void)alice;
  const base::Bytes key = *bob.peers.peers[aliceId].key;
  const base::Bytes wrongKey(32, 7);
  const std::string stranger = "5555555555555555555555555555aaaa";
  auto sealedWith = [](const base::Bytes& k, const std::string& json) {
    return NetCrypto::seal(k, base::bytesOf(json));
  };
  const std::string good = R"({"i":"x","k":"text","a":1})";
  struct Case {
    const char* what;
    base::Bytes bytes;
    std::optional<std::string> from;
    std::string carrier = "hub";
  };
  const Case cases[] = {
      {"empty", {}, std::nullopt},
      {"noise", base::Bytes(300, 0xee), std::nullopt},
      {"wrong version", Packet::wrap(aliceId, sealedWith(key, good), true), std::nullopt},
      {"wrong key", Packet::wrap(aliceId, sealedWith(wrongKey, good), true), aliceId},
      {"cut seal", Packet::wrap(aliceId, base::Bytes(20, 1), true), aliceId},
      {"vouched sender differs", Packet::wrap(aliceId, sealedWith(key, good), true), carolId},
      {"not an envelope", Packet::wrap(aliceId, sealedWith(key, "[1,2]"), true), aliceId},
      {"unsealed from a known peer", Packet::wrap(aliceId, base::bytesOf(good), false), aliceId},
      {"sealed from a stranger", Packet::wrap(stranger, sealedWith(key, R"({"i":"h","k":"hello"})"), true),
       std::nullopt},
      {"forward secrecy without an engine", Packet::wrap(aliceId, sealedWith(key, good), true, true),
       aliceId},
      {"a part on a carrier that never splits",
       *Packet::split(Packet::wrap(aliceId, base::Bytes(300, 1), true), 200, 6)->begin(), aliceId},
      {"a part larger than the small carrier takes",
       *Packet::split(Packet::wrap(aliceId, base::Bytes(900, 1), true), 400, 6)->begin(), aliceId, "lora"},
  };
  for (const auto& c : cases) {
    base::Bytes bytes = c.bytes;
    if (std::string(c.what) == "wrong version") bytes[0] = 0x21;
    Arrived a;
    a.bytes = bytes;
    a.from = c.from;
    bob[c.carrier].inject(a);
  }
  World::settle();
  EXPECT_TRUE(bob.received.empty());
  EXPECT_TRUE(bob.strangers.empty());
  EXPECT_TRUE(bob.board->idle());
  // The chain still takes good arrivals afterwards.
  Arrived ok;
  ok.bytes = Packet::wrap(aliceId, sealedWith(key, good), true);
  bob["hub"].inject(ok);
  World::settle();
  EXPECT_EQ(bob.received.size(), 1u);
}

TEST_F(SwitchboardTest, AnUnsealedHelloFromAStrangerIsOfferedOnce) {
  Device& bob = world.add(bobId, {"hub"});
  const std::string stranger = "5555555555555555555555555555aaaa";
  Arrived a;
  a.bytes = Packet::wrap(stranger, base::bytesOf(R"({"i":"h1","k":"hello","b":{"n":"Sam"}})"), false);
  a.from = stranger;
  bob["hub"].inject(a);
  bob["hub"].inject(a);
  Arrived other = a;
  other.bytes = Packet::wrap(stranger, base::bytesOf(R"({"i":"h2","k":"text"})"), false);
  bob["hub"].inject(other);
  World::settle();
  ASSERT_EQ(bob.strangers.size(), 1u);
  EXPECT_EQ(bob.strangers[0].from, stranger);
  EXPECT_EQ(bob.strangers[0].envelope.id(), "h1");
  EXPECT_TRUE(bob.received.empty());
}

TEST_F(SwitchboardTest, RefusalsEndASendBeforeAnyRoute) {
  Device& alice = world.add(aliceId, {"hub"});
  world.add(bobId, {"hub"});
  Peer keyless{bobId, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(finish(alice.board->send(keyless, text("hi"))).reasons,
            std::vector<std::string>{"no key is held for them, and it was to be sealed"});
  EXPECT_EQ(alice.board->unackedCount(), 0u);
  alice.moves.ids = {bobId};
  EXPECT_EQ(finish(alice.board->send(alice.peers.peers[bobId], text("hi"))).reasons,
            std::vector<std::string>{"they started over with new keys"});
  alice.moves.ids = {aliceId};
  EXPECT_EQ(finish(alice.board->send(alice.peers.peers[bobId], text("hi"))).reasons,
            std::vector<std::string>{"this account started over with new keys on another device"});
  EXPECT_TRUE(alice["hub"].sent.empty());
  // Nothing reaches them: still remembered for resending.
  alice.moves.ids.clear();
  alice["hub"].setState(CarrierState::down);
  EXPECT_EQ(finish(alice.board->send(alice.peers.peers[bobId], text("hi"))).reasons,
            std::vector<std::string>{"no route reaches them now"});
  EXPECT_EQ(alice.board->unackedCount(), 1u);
}

TEST_F(SwitchboardTest, AnUnsealedSendCarriesThePlainEnvelope) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  bob.peers.peers.erase(aliceId);
  Switchboard::SendOptions o;
  o.sealed = false;
  Envelope::Options e;
  e.id = "h";
  e.ack = false;
  Delivery d = finish(
      alice.board->send(Peer{bobId, std::nullopt, std::nullopt, std::nullopt}, Envelope("hello", e), o));
  EXPECT_EQ(d.via, "hub");
  EXPECT_EQ(alice["hub"].sent[0].bytes[0], 0x10);
  EXPECT_EQ(alice.board->unackedCount(), 0u);
  EXPECT_FALSE(alice.board->used().find(bobId));
  ASSERT_EQ(bob.strangers.size(), 1u);
}

TEST_F(SwitchboardTest, CarriersAreKeptInRouteOrderAndCanBeSwitchedOff) {
  Device& alice = world.add(aliceId, {"hub", "sms", "lora", "p2p", "lan", "own"});
  std::vector<std::string> ids;
  for (Carrier* c : alice.board->carriers())
    ids.push_back(c->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"hub", "p2p", "lan", "sms", "lora"}));
  alice.board->off().insert("lan");
  base::runUntilDone(alice.board->start());
  World::settle();
  EXPECT_EQ(alice["hub"].starts, 1);
  EXPECT_EQ(alice["lan"].starts, 0);
  EXPECT_EQ(alice["own"].starts, 0);
  base::runUntilDone(alice.board->switchOff("sms"));
  EXPECT_EQ(alice["sms"].stops, 1);
  world.add(bobId, {"hub"});
  EXPECT_TRUE(alice.board->routes(alice.peers.peers[bobId], true).size() == 1);
  // A second carrier under an id replaces the first.
  MemoryWire wire;
  MemoryCarrier second("hub", traitsOf("hub"), aliceId, wire, clock);
  alice.board->add(&second);
  EXPECT_EQ(alice.board->carrier("hub"), &second);
}

TEST_F(SwitchboardTest, RouteUseIsMergedWithWhatWasStored) {
  Device& alice = world.add(aliceId, {"hub"});
  world.add(bobId, {"hub"});
  alice["hub"].lose = [](std::size_t) { return true; };
  auto sent = alice.board->send(alice.peers.peers[bobId], text("hi"));
  World::settle();
  clock.advance(4s);
  finish(sent);
  const auto before = alice.board->usedChanges();
  alice.board->seedUsed({});
  EXPECT_EQ(alice.board->usedChanges(), before);
  base::LinkedMap<std::string, RouteUse> stored;
  stored.set(bobId, RouteUse{"p2p", "lan", 5, 6});
  stored.set(carolId, RouteUse{"hub", std::nullopt, 7, std::nullopt});
  alice.board->seedUsed(stored);
  const RouteUse* bob = alice.board->used().find(bobId);
  EXPECT_EQ(bob->sentBy, "hub");  // the current side wins where it is set
  EXPECT_EQ(bob->cameBy, "lan");  // the stored side fills the gap
  EXPECT_EQ(bob->cameAt, 6);
  EXPECT_EQ(alice.board->used().begin()->first, carolId);
  alice.board->clearUsed();
  const auto cleared = alice.board->usedChanges();
  alice.board->clearUsed();
  EXPECT_EQ(alice.board->usedChanges(), cleared);
}

TEST_F(SwitchboardTest, TheTwoHundredAndFirstRememberedEnvelopeDropsTheFirst) {
  Device& alice = world.add(aliceId, {"hub"});
  world.add(bobId, {"hub"});
  alice["hub"].setState(CarrierState::down);
  for (int i = 0; i < 201; ++i)
    finish(alice.board->send(alice.peers.peers[bobId], text("hi", "e" + std::to_string(i))));
  EXPECT_EQ(alice.board->unackedCount(), 200u);
  EXPECT_FALSE(alice.board->held(bobId, "e0"));
  EXPECT_TRUE(alice.board->held(bobId, "e1"));
  // Answered elsewhere: only by the peer it was remembered for.
  alice.board->answeredBy(carolId, "e1");
  EXPECT_TRUE(alice.board->held(bobId, "e1"));
  alice.board->answeredBy(bobId, "e1");
  EXPECT_FALSE(alice.board->held(bobId, "e1"));
}

TEST_F(SwitchboardTest, ALinkCarriersBacklogIsCappedAndTheRelaysToo) {
  Device& alice = world.add(aliceId, {"hub", "p2p"});
  Device& bob = world.add(bobId, {"hub", "p2p"});
  (void)alice;
  const base::Bytes key = *bob.peers.peers[aliceId].key;
  auto flood = [&](const std::string& carrier, int count) {
    for (int i = 0; i < count; ++i) {
      Envelope::Options o;
      o.id = carrier + std::to_string(i);
      o.ack = false;
      Arrived a;
      a.bytes = Packet::wrap(aliceId, NetCrypto::seal(key, Envelope("text", o).encode()), true);
      a.from = aliceId;
      bob[carrier].inject(a);
    }
    World::settle();
    for (int i = 0; i < 20 && !bob.board->idle(); ++i)
      World::settle();
  };
  flood("p2p", 200);
  EXPECT_EQ(bob.received.size(), Switchboard::maxQueuedOnLink);
  bob.received.clear();
  flood("hub", 1100);
  EXPECT_EQ(bob.received.size(), Switchboard::maxQueuedOther);
}

TEST_F(SwitchboardTest, SendEveryWayUsesOnlyBigRoutesThatAreOpen) {
  Device& alice = world.add(aliceId, {"hub", "p2p", "lora"});
  world.add(bobId, {"hub", "p2p", "lora"});
  alice["p2p"].linkOpen = false;
  auto task = alice.board->sendEveryWay(alice.peers.peers[bobId], text("test"));
  World::settle();
  auto deliveries = task.result();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].toString(), "Delivery(e1 via hub, acked)");
  EXPECT_TRUE(alice["lora"].sent.empty());
}

TEST_F(SwitchboardTest, ACancelledCallIsNotSentAgain) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  alice["hub"].lose = [](std::size_t) { return true; };
  auto call = [&](std::string id, std::string t) {
    Envelope::Options o;
    o.id = std::move(id);
    o.body = {{"t", std::move(t)}, {"i", "call-9"}};
    return alice.board->send(alice.peers.peers[bobId], Envelope("voice", o));
  };
  auto invite = call("c1", "call");
  auto cancel = call("c2", "cancel");
  World::settle();
  clock.advance(4s);
  finish(invite);
  finish(cancel);
  EXPECT_FALSE(alice.board->held(bobId, "c1"));
  EXPECT_TRUE(alice.board->held(bobId, "c2"));
  alice["hub"].lose = nullptr;
  Envelope::Options o;
  o.ack = false;
  bob.board->send(bob.peers.peers[aliceId], Envelope("fsk", o));
  World::settle();
  ASSERT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob.received[0].envelope.id(), "c2");
}

TEST_F(SwitchboardTest, ACarrierThatFailsMidwayGetsNoFurtherParts) {
  Device& alice = world.add(aliceId, {"lora"});
  world.add(bobId, {"lora"});
  alice["lora"].failOn = 1;
  Delivery d = finish(alice.board->send(alice.peers.peers[bobId], text(std::string(400, 'x'))));
  EXPECT_EQ(alice["lora"].sent.size(), 2u);  // of three
  EXPECT_EQ(d.toString(), "Delivery(e1 not sent: lora: the line broke)");
}

TEST_F(SwitchboardTest, HiddenRoutesAreUsedOnlyWhenNamed) {
  Device& alice = world.add(aliceId, {"hub", "own-live"});
  world.add(bobId, {"hub", "own-live"});
  Delivery plain = finish(alice.board->send(alice.peers.peers[bobId], text("hi", "a")));
  EXPECT_EQ(plain.via, "hub");
  EXPECT_TRUE(alice["own-live"].sent.empty());
  Switchboard::SendOptions own;
  own.only = std::set<std::string>{"own-live"};
  Delivery named = finish(alice.board->send(alice.peers.peers[bobId], text("hi", "b"), own));
  EXPECT_EQ(named.via, "own-live");
  EXPECT_EQ(alice.board->used().find(bobId)->sentBy, "hub");  // hidden routes are not route use
}

TEST_F(SwitchboardTest, ARetiredPeerIsHeardOnlyWhenItSaysItMoved) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  bob.moves.ids = {aliceId};
  Envelope::Options quiet;
  quiet.ack = false;
  finish(alice.board->send(alice.peers.peers[bobId], Envelope("text", quiet)));
  EXPECT_TRUE(bob.received.empty());
  Envelope::Options o;
  o.id = "m1";
  Delivery d = finish(alice.board->send(alice.peers.peers[bobId], Envelope("moved", o)));
  EXPECT_TRUE(d.acked);
  ASSERT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(bob.received[0].envelope.kind(), "moved");
}

TEST_F(SwitchboardTest, AfterDisposeNothingMoreIsTaken) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  bool closed = false;
  auto sub = bob.board->received().listen([](const Received&) {}, [&] { closed = true; });
  base::runUntilDone(bob.board->dispose());
  World::settle();
  EXPECT_TRUE(closed);
  Envelope::Options quiet;
  quiet.ack = false;
  finish(alice.board->send(alice.peers.peers[bobId], Envelope("text", quiet)));
  EXPECT_EQ(alice["hub"].sent.size(), 1u);
  EXPECT_TRUE(bob.received.empty());  // not even acknowledged
}

TEST_F(SwitchboardTest, TheLedgerBooksSendsArrivalsAndAnswers) {
  struct Book : SendLedger {
    void sent(const Peer& p, const Envelope& e, Handed h, const std::string& c) override {
      lines.push_back("sent " + p.id.substr(0, 3) + " " + e.id() + " " + c +
                      (h == Handed::held ? " held" : ""));
    }
    void answered(const Peer& p, const std::string& id) override {
      lines.push_back("answered " + p.id.substr(0, 3) + " " + id);
    }
    void came(const Peer& p, const Envelope& e, const std::string& c) override {
      lines.push_back("came " + p.id.substr(0, 3) + " " + e.id() + " " + c);
      throw std::runtime_error("a failing ledger changes nothing");
    }
    void unopened(const Peer&) override { lines.push_back("unopened"); }
    std::vector<std::string> lines;
  };
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  Book aliceBook, bobBook;
  alice.board->setLedger(&aliceBook);
  bob.board->setLedger(&bobBook);
  EXPECT_TRUE(finish(alice.board->send(alice.peers.peers[bobId], text("hi"))).acked);
  EXPECT_EQ(aliceBook.lines, (std::vector<std::string>{"sent b0b e1 hub", "answered b0b e1"}));
  ASSERT_EQ(bobBook.lines.size(), 2u);
  EXPECT_EQ(bobBook.lines[0], "came a11 e1 hub");
  EXPECT_EQ(bobBook.lines[1].substr(0, 8), "sent a11");  // the acknowledgement
  EXPECT_EQ(bob.received.size(), 1u);
}

TEST_F(SwitchboardTest, AnOwnDevicesEnvelopeIsResentEveryWayItWent) {
  Device& alice = world.add(aliceId, {"hub", "own"});
  alice["hub"].lose = [](std::size_t) { return true; };
  alice["own"].lose = [](std::size_t) { return true; };
  const Peer self = alice.peers.peers[aliceId];
  Switchboard::SendOptions own;
  own.only = std::set<std::string>{"own"};
  finish(alice.board->send(self, text("copy", "m"), own));
  auto routes = alice.board->send(self, text("copy", "m"));
  World::settle();
  clock.advance(4s);
  finish(routes);
  ASSERT_EQ(alice["hub"].sent.size(), 1u);
  ASSERT_EQ(alice["own"].sent.size(), 1u);

  Envelope::Options o;
  o.ack = false;
  Arrived a;
  a.bytes = Packet::wrap(aliceId, NetCrypto::seal(*self.key, Envelope("fsk", o).encode()), true);
  a.from = aliceId;
  alice["hub"].inject(a);
  World::settle();
  EXPECT_EQ(alice["hub"].sent.size(), 2u);
  EXPECT_EQ(alice["own"].sent.size(), 2u);
}

TEST_F(SwitchboardTest, ALateAcknowledgementStillForgetsTheEnvelope) {
  Device& alice = world.add(aliceId, {"hub"});
  Device& bob = world.add(bobId, {"hub"});
  alice["hub"].delay = 5s;
  auto task = alice.board->send(alice.peers.peers[bobId], text("hi"));
  World::settle();
  clock.advance(4s);
  EXPECT_EQ(finish(task).toString(), "Delivery(e1 via hub)");
  EXPECT_EQ(alice.board->unackedCount(), 1u);
  clock.advance(1s);
  World::settle();
  EXPECT_EQ(bob.received.size(), 1u);
  EXPECT_EQ(alice.board->unackedCount(), 0u);
  EXPECT_EQ(alice.acked, std::vector<std::string>{"e1"});
}

FsBundle target(const std::string& device) {
  FsBundle b;
  b.device = device;
  b.prekeyId = "01020304";
  return b;
}

class SecrecyRoutesTest : public SwitchboardTest {
 protected:
  void SetUp() override {
    SwitchboardTest::SetUp();
    alice = &world.add(aliceId, {"hub", "lora"}, true);
    bob = &world.add(bobId, {"hub", "lora"}, true);
    alice->fs->peerDevices = {target(bob->fs->deviceId())};
    bob->fs->peerDevices = {target(alice->fs->deviceId())};
  }
  Device* alice = nullptr;
  Device* bob = nullptr;
};

TEST_F(SecrecyRoutesTest, BigCarriersGetTheForwardSecrecyPacketAndAcksStayPlain) {
  Delivery d = finish(alice->board->send(alice->peers.peers[bobId], text("hi")));
  EXPECT_TRUE(d.acked);
  EXPECT_EQ((*alice)["hub"].sent[0].bytes[0], 0x15);
  EXPECT_EQ(alice->fs->seals, 1);
  ASSERT_EQ(bob->received.size(), 1u);
  // The bundle rode along and was handed to the engine; the answer was plain-sealed.
  ASSERT_EQ(bob->fs->heardFrom.size(), 1u);
  EXPECT_EQ((*bob)["hub"].sent[0].bytes[0], 0x11);
  EXPECT_EQ(bob->fs->seals, 0);
  EXPECT_TRUE(bob->fs->old.empty());
}

TEST_F(SecrecyRoutesTest, SmallCarriersCarryOnlyThePlainSeal) {
  (*alice)["hub"].setState(CarrierState::down);
  Delivery d = finish(alice->board->send(alice->peers.peers[bobId], text(std::string(150, 'x'))));
  EXPECT_EQ(d.via, "lora");
  for (const auto& s : (*alice)["lora"].sent)
    EXPECT_EQ(s.bytes[0], 0x13);
  ASSERT_EQ(bob->received.size(), 1u);
  EXPECT_FALSE(bob->received[0].envelope.fs());
}

TEST_F(SecrecyRoutesTest, AReplayIsAcknowledgedButNotPublished) {
  bob->fs->openAs = FsResult::replay;
  Delivery d = finish(alice->board->send(alice->peers.peers[bobId], text("hi")));
  EXPECT_TRUE(d.acked);
  EXPECT_TRUE(bob->received.empty());
}

TEST_F(SecrecyRoutesTest, UnopenablePacketsAskForKeysOncePerTenMinutes) {
  bob->fs->openAs = FsResult::notForThisDevice;
  bob->fs->sealedTo = {bob->fs->deviceId()};
  (*alice)["lora"].setState(CarrierState::down);  // else the plain seal gets through there
  auto first = alice->board->send(alice->peers.peers[bobId], text("one", "e1"));
  World::settle();
  auto second = alice->board->send(alice->peers.peers[bobId], text("two", "e2"));
  World::settle();
  EXPECT_EQ((*bob)["hub"].sent.size(), 1u);  // one key request
  // The request made Alice send both again; after 600 s a new failure asks again.
  EXPECT_EQ((*alice)["hub"].sent.size(), 3u);
  clock.advance(4s);
  finish(first);
  finish(second);
  clock.advance(600s);
  alice->board->send(alice->peers.peers[bobId], text("three", "e3"));
  World::settle();
  EXPECT_EQ((*bob)["hub"].sent.size(), 2u);
  EXPECT_TRUE(bob->received.empty());
}

TEST_F(SecrecyRoutesTest, APlainSealFromAPeerIsNoted) {
  Arrived a;
  a.bytes = Packet::wrap(aliceId, NetCrypto::seal(*bob->peers.peers[aliceId].key, text("hi").encode()), true);
  a.from = aliceId;
  (*bob)["hub"].inject(a);
  World::settle();
  ASSERT_EQ(bob->received.size(), 1u);
  EXPECT_EQ(bob->fs->old, std::vector<std::string>{aliceId + "/"});
}

TEST_F(SecrecyRoutesTest, APeerThatStillSealsPlainlyGetsAnOldFormCopyFirst) {
  struct NeedsOld : FakeFsEngine {
    using FakeFsEngine::FakeFsEngine;
    bool needsOld(const std::string&) override { return true; }
  };
  (void)alice;
  Device& carol = world.add(carolId, {"hub"});
  Device& dave = world.add("da7e0000000000000000000000000004", {"hub"}, true);
  (void)carol;
  NeedsOld engine(std::string(32, 'c'));
  engine.peerDevices = {target(dave.fs->deviceId())};
  // Carol's own switchboard stays idle; this one seals with the engine that asks for old-form copies.
  FakePeers peers;
  peers.peers = carol.peers.peers;
  Switchboard board({&carol["hub"]}, &engine, carolId, peers, clock);
  Delivery d = finish(board.send(peers.peers[dave.me], text("hi")));
  EXPECT_TRUE(d.acked);
  ASSERT_GE(carol["hub"].sent.size(), 2u);
  EXPECT_EQ(carol["hub"].sent[0].bytes[0], 0x11);
  EXPECT_EQ(carol["hub"].sent[1].bytes[0], 0x15);
  EXPECT_EQ(dave.received.size(), 1u);  // the second copy is only acknowledged
}

TEST_F(SecrecyRoutesTest, APacketForAnotherOwnDeviceIsPassedOnOnce) {
  bob->fs->openAs = FsResult::notForThisDevice;
  bob->fs->sealedTo = {std::string(32, 'e')};
  (*alice)["lora"].setState(CarrierState::down);
  alice->board->send(alice->peers.peers[bobId], text("hi"));
  World::settle();
  int passed = 0;
  for (const auto& s : (*bob)["hub"].sent)
    if (s.to == bobId && s.bytes[0] == 0x1D) ++passed;
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(bob->fs->passed.size(), 1u);
}

TEST_F(SecrecyRoutesTest, APassedPacketMustBeVouchedForByTheOwnAccount) {
  const base::Bytes key = *bob->peers.peers[aliceId].key;
  base::Bytes body = text("hi").encode();
  body.insert(body.begin(), 0xF5);
  for (const std::string& from : {aliceId, bobId}) {
    Arrived a;
    a.bytes = Packet::wrap(aliceId, body, true, true, true);
    a.from = from;
    (*bob)["hub"].inject(a);
    World::settle();
  }
  ASSERT_EQ(bob->received.size(), 1u);
  EXPECT_EQ(bob->received[0].peer.id, aliceId);
  (void)key;
}

TEST_F(SecrecyRoutesTest, PassingOnStaysWithinItsBudget) {
  bob->fs->openAs = FsResult::notForThisDevice;
  bob->fs->sealedTo = {std::string(32, 'e')};
  auto passes = [&] {
    int n = 0;
    for (const auto& s : (*bob)["hub"].sent)
      n += s.to == bobId && s.bytes[0] == 0x1D;
    return n;
  };
  auto inject = [&](std::size_t size, const std::string& carrier) {
    base::Bytes body = base::Bytes(size, 0);
    const base::Bytes noise = NetCrypto::randomBytes(16);
    std::copy(noise.begin(), noise.end(), body.begin() + 1);
    body[0] = 0xF5;
    Arrived a;
    a.bytes = Packet::wrap(aliceId, body, true, true);
    a.from = aliceId;
    (*bob)[carrier].inject(a);
    World::settle();
  };
  // With the relay down nothing can be passed on from a small carrier.
  (*bob)["hub"].setState(CarrierState::down);
  inject(100, "lora");
  EXPECT_EQ(passes(), 0);
  (*bob)["hub"].setState(CarrierState::up);
  for (int i = 0; i < 6; ++i)
    inject(60000, "hub");
  EXPECT_EQ(passes(), 4);  // a fifth would pass 300,000 bytes in the window
  clock.advance(std::chrono::seconds(601));
  inject(60000, "hub");
  EXPECT_EQ(passes(), 5);
}

}  // namespace
}  // namespace net