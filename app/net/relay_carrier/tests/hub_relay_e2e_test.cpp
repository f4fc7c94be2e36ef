// Two app-side relay carriers against a real zelko_relay on a loopback port.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using relay_e2e::Device;
using relay_e2e::freePort;
using relay_e2e::Relay;
using relay_e2e::text;

class HubRelayEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-relay-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    relay_ = std::make_unique<Relay>(dir_ / "relay", freePort());
    a_ = make();
    b_ = make();
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    relay_.reset();
    fs::remove_all(dir_);
  }

  std::unique_ptr<HubCarrier> make() {
    auto signer = std::make_shared<KeysSigner>(NetKeys::generate());
    return std::make_unique<HubCarrier>(signer, relay_->url(), HubCarrier::Dial(), clock_);
  }

  static Peer peerOf(const HubCarrier& c, const std::shared_ptr<KeysSigner>& s) {
    (void)c;
    return Peer{s->id(), std::nullopt, std::nullopt, std::nullopt};
  }

  // All the bytes in the relay's data folder.
  std::uintmax_t storedBytes() const {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "relay", ec))
      if (e.is_regular_file(ec)) total += e.file_size(ec);
    return total;
  }

  static bool up(HubCarrier& c) {
    return base::runUntil([&] { return c.state() == CarrierState::up; }, std::chrono::seconds(20));
  }

  base::FakeClock clock_;
  fs::path dir_;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<HubCarrier> a_, b_;
};

TEST_F(HubRelayEndToEnd, PacketsRoomsHeldPacketsAndARelayRestart) {
  auto signerA = std::make_shared<KeysSigner>(NetKeys::generate());
  auto signerB = std::make_shared<KeysSigner>(NetKeys::generate());
  a_ = std::make_unique<HubCarrier>(signerA, relay_->url(), HubCarrier::Dial(), clock_);
  b_ = std::make_unique<HubCarrier>(signerB, relay_->url(), HubCarrier::Dial(), clock_);
  const Peer toA{signerA->id(), std::nullopt, std::nullopt, std::nullopt};
  const Peer toB{signerB->id(), std::nullopt, std::nullopt, std::nullopt};
  std::vector<Arrived> atB;
  base::Subscription sub = b_->arrived().listen([&](const Arrived& a) { atB.push_back(a); });

  a_->watch({signerB->id()});
  a_->start();
  b_->start();
  ASSERT_TRUE(up(*a_)) << a_->problem().value_or("");
  ASSERT_TRUE(up(*b_)) << b_->problem().value_or("");
  // A learns through the relay's presence notices when B comes and goes.
  auto bHere = [&] { return a_->here().contains(signerB->id()); };
  ASSERT_TRUE(base::runUntil(bHere));

  // A live packet, acknowledged as passed.
  auto sent = a_->send(toB, base::bytesOf("hello B"));
  ASSERT_EQ(base::runUntilDone(sent), Handed::passed);
  ASSERT_TRUE(base::runUntil([&] { return atB.size() == 1; }));
  EXPECT_EQ(atB[0].from, signerA->id());
  EXPECT_EQ(atB[0].bytes, base::bytesOf("hello B"));

  // B away: the relay holds the packets and hands them over, in order, at B's next sign-in.
  base::runUntilDone(b_->stop());
  ASSERT_TRUE(base::runUntil([&] { return !bHere(); }));
  EXPECT_EQ(base::runUntilDone(a_->send(toB, base::bytesOf("held 1"))), Handed::held);
  EXPECT_EQ(base::runUntilDone(a_->send(toB, base::bytesOf("held 2"))), Handed::held);
  b_->start();
  ASSERT_TRUE(up(*b_));
  ASSERT_TRUE(base::runUntil(bHere));
  ASSERT_TRUE(base::runUntil([&] { return atB.size() == 3; }));
  EXPECT_EQ(atB[1].bytes, base::bytesOf("held 1"));
  EXPECT_EQ(atB[2].bytes, base::bytesOf("held 2"));

  // A room: both join, frames pass between them.
  const std::string room(32, '3'), token(64, '4');
  base::runUntilDone(a_->join(room, token));
  base::runUntilDone(b_->join(room, token));
  std::vector<RoomPacket> roomAtB;
  base::Subscription roomSub = b_->roomPackets().listen([&](const RoomPacket& p) { roomAtB.push_back(p); });
  a_->sendRoom(room, base::bytesOf("in the room"));
  ASSERT_TRUE(base::runUntil([&] { return roomAtB.size() == 1; }));
  EXPECT_EQ(roomAtB[0].from, signerA->id());

  // The relay dies and comes back: both carriers dial again after their back-off and carry on; what
  // the relay held for B survives the restart.
  base::runUntilDone(b_->stop());
  ASSERT_TRUE(base::runUntil([&] { return !bHere(); }));
  const auto storedBefore = storedBytes();
  EXPECT_EQ(base::runUntilDone(a_->send(toB, base::bytesOf("kept across"))), Handed::held);
  // The relay writes held packets in small batches; it dies once this one is on its disk.
  {
    // Files change without an event on our loop: look again every few milliseconds.
    base::Timer wake = base::Timer::periodic(
        base::Millis(10), [] {}, base::Clock::system());
    ASSERT_TRUE(base::runUntil([&] { return storedBytes() > storedBefore; }));
  }
  relay_->kill();
  ASSERT_TRUE(base::runUntil([&] { return a_->state() == CarrierState::down; }));
  relay_->start();
  clock_.advance(base::Millis(3000));
  ASSERT_TRUE(up(*a_));
  b_->start();
  ASSERT_TRUE(up(*b_));
  ASSERT_TRUE(base::runUntil([&] { return atB.size() == 4; }));
  EXPECT_EQ(atB[3].bytes, base::bytesOf("kept across"));
  // The room is joined again after the new sign-in.
  ASSERT_TRUE(base::runUntil([&] { return b_->joins(room); }));
}

// Sealed envelopes between two devices through the relay: live, held while one is away, and across a
// relay restart.
TEST_F(HubRelayEndToEnd, SealedEnvelopesBetweenTwoDevices) {
  base::Clock::setCurrent(&clock_);
  {
    Device a(relay_->url(), clock_), b(relay_->url(), clock_);
    a.know(b);
    b.know(a);
    for (Device* d : {&a, &b}) {
      ASSERT_TRUE(base::runUntilDone(d->secrecy.tryLoad()));
      base::runUntilDone(d->secrecy.refresh(), std::chrono::seconds(30));
      base::runUntilDone(d->board.start());
      ASSERT_TRUE(up(d->hub));
    }
    a.hub.watch({b.keys.id()});
    auto bHere = [&] { return a.hub.here().contains(b.keys.id()); };
    ASSERT_TRUE(base::runUntil(bHere));

    // Live: sealed, carried, opened, acknowledged.
    Delivery first = base::runUntilDone(a.board.send(a.peer(b), text("hello B")));
    EXPECT_EQ(first.via, "hub");
    EXPECT_TRUE(first.acked) << first.toString();
    ASSERT_TRUE(base::runUntil([&] { return b.received.size() == 1; }));
    EXPECT_EQ(b.received[0].envelope.body()["t"], "hello B");
    EXPECT_EQ(b.received[0].peer.id, a.keys.id());
    EXPECT_TRUE(b.received[0].sealed);

    // B answers: by now each side knows the other's forward-secrecy bundle.
    Delivery answer = base::runUntilDone(b.board.send(b.peer(a), text("hello A")));
    EXPECT_TRUE(answer.acked);
    ASSERT_TRUE(base::runUntil([&] { return a.received.size() == 1; }));

    // B away: the relay holds the envelope; B takes it at its next sign-in and A hears the acknowledgement.
    base::runUntilDone(b.hub.stop());
    ASSERT_TRUE(base::runUntil([&] { return !bHere(); }));
    Delivery held = base::runUntilDone(a.board.send(a.peer(b), text("while you were away")));
    EXPECT_EQ(held.handed, Handed::held) << held.toString();
    EXPECT_FALSE(held.acked);
    const std::string heldId = held.id;
    base::runUntilDone(b.hub.start());
    ASSERT_TRUE(base::runUntil([&] { return b.received.size() == 2; }));
    EXPECT_EQ(b.received[1].envelope.body()["t"], "while you were away");
    ASSERT_TRUE(base::runUntil([&] { return std::count(a.acked.begin(), a.acked.end(), heldId) == 1; }));

    // B goes away again and the relay holds A's next envelope; then the relay dies and comes back. Both
    // carriers dial again after their back-off, B takes what the relay kept on its disk, and A hears the
    // acknowledgement. A send made while no route was up says so and is kept for a later resend.
    base::runUntilDone(b.hub.stop());
    ASSERT_TRUE(base::runUntil([&] { return !bHere(); }));
    const auto storedBefore = storedBytes();
    Delivery kept = base::runUntilDone(a.board.send(a.peer(b), text("kept across a restart")));
    EXPECT_EQ(kept.handed, Handed::held);
    {
      // The relay writes held packets in small batches; it dies once this one is on its disk.
      base::Timer wake = base::Timer::periodic(
          base::Millis(10), [] {}, base::Clock::system());
      ASSERT_TRUE(base::runUntil([&] { return storedBytes() > storedBefore; }));
    }
    relay_->kill();
    ASSERT_TRUE(base::runUntil([&] { return a.hub.state() == CarrierState::down; }));
    Delivery during = base::runUntilDone(a.board.send(a.peer(b), text("said while the relay was down")));
    EXPECT_FALSE(during.via);
    EXPECT_EQ(during.toString(), "Delivery(" + during.id + " not sent: no route reaches them now)");
    EXPECT_TRUE(a.board.held(b.keys.id(), during.id));
    relay_->start();
    clock_.advance(base::Millis(3000));
    ASSERT_TRUE(up(a.hub));
    base::runUntilDone(b.hub.start());
    ASSERT_TRUE(up(b.hub));
    ASSERT_TRUE(base::runUntil([&] { return b.received.size() == 3; }));
    EXPECT_EQ(b.received[2].envelope.body()["t"], "kept across a restart");
    ASSERT_TRUE(base::runUntil([&] { return std::count(a.acked.begin(), a.acked.end(), kept.id) == 1; }));

    base::runUntilDone(a.board.dispose());
    base::runUntilDone(b.board.dispose());
  }
  clock_.advance(std::chrono::hours(1));
  base::drain();
  base::Clock::setCurrent(nullptr);
}

}  // namespace
}  // namespace net
