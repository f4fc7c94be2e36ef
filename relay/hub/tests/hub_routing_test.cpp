#include "relay/held_store/held_store.h"
#include "relay/hub/tests/hub_fixture.h"

namespace relay::testing {
namespace {

using HubRoutingTest = HubFixture;

// A socket that writes only the first n frames of a hand-over before its wire fails.
class ShortSocket : public FakeSocket {
 public:
  ShortSocket(HubClock& clock, std::size_t n) : FakeSocket(clock), n_(n) {}
  void handOver(std::vector<base::Bytes> frames, std::function<void(std::size_t)> notGiven,
                std::function<void()> gone) override {
    std::size_t written = 0;
    for (auto& frame : frames) {
      if (written == n_) break;
      add(std::move(frame));
      gone();
      ++written;
    }
    if (written < frames.size()) notGiven(frames.size() - written);
  }

 private:
  std::size_t n_;
};

TEST_F(HubRoutingTest, DirectPacketReachesLiveEndsAndIsAcknowledged) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  auto b1 = signIn(bob, {{"device", "phone"}});
  auto b2 = signIn(bob, {{"device", "desk"}});
  a->sayBytes(direct(7, bob.id(), "hello"));
  for (const auto& b : {b1, b2}) {
    ASSERT_EQ(b->frames().size(), 1u);
    const auto frame = b->frames()[0];
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(base::toHex(base::ByteView(frame).subspan(1, 16)), alice.id());
    EXPECT_EQ(base::textOf(base::ByteView(frame).subspan(17)), "hello");
  }
  EXPECT_EQ(a->lastText(), (base::Json{{"ack", 7}, {"here", true}}));
  EXPECT_TRUE(a->frames().empty());
}

TEST_F(HubRoutingTest, TheAcknowledgementOfADeliveredPacketIsTheJsonWritersText) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  auto b = signIn(bob);
  for (std::uint32_t seq : {0u, 42u, 4294967295u}) {
    a->sayBytes(direct(seq, bob.id(), "x"));
    const auto* text = std::get_if<std::string>(&a->sent.back());
    ASSERT_NE(text, nullptr);
    base::OrderedJson expected;
    expected["ack"] = seq;
    expected["here"] = true;
    EXPECT_EQ(*text, expected.dump());
  }
}

TEST_F(HubRoutingTest, FramesOfBadShapeAreIgnoredAndOversizeOnesClose) {
  makeHub();
  TestKey alice, bob;
  auto b = signIn(bob);
  auto a = signIn(alice);
  const std::size_t before = a->texts().size();
  const base::Bytes ignored[] = {
      direct(1, bob.id(), ""),  // 21 bytes: no payload
      base::Bytes{0, 1, 2},
      base::Bytes(30, 5),
      base::Bytes(30, 7),
      base::Bytes(30, 200),
      roomFrame(4, std::string(32, 'a'), std::string(513, 'x')),
  };
  for (const auto& frame : ignored)
    a->sayBytes(frame);
  EXPECT_EQ(a->texts().size(), before);
  EXPECT_TRUE(b->frames().empty());
  EXPECT_TRUE(a->isOpen());

  a->sayBytes(direct(2, bob.id(), "x"));  // 22 bytes: routed
  EXPECT_EQ(b->frames().size(), 1u);
  auto biggest = direct(3, bob.id(), std::string(Hub::kMostFrame - 21, 'z'));
  a->sayBytes(biggest);
  EXPECT_EQ(b->frames().size(), 2u);
  biggest.push_back(0);
  a->sayBytes(biggest);
  EXPECT_EQ(a->closeCode, 1009);
  EXPECT_EQ(a->closeReason, "too big");

  auto c = signIn(alice, {{"device", "other"}});
  c->sayBytes(base::Bytes{});
  EXPECT_EQ(c->closeCode, 1009);
  EXPECT_TRUE(b->isOpen());
}

TEST_F(HubRoutingTest, OwnDevicesGetStampedCopiesAndOwnPacketsWaitForAnotherDevice) {
  makeHub();
  TestKey me;
  auto phone = signIn(me, {{"device", "phone"}});
  phone->sayBytes(direct(1, me.id(), "note"));
  EXPECT_EQ(phone->lastText(), (base::Json{{"ack", 1}, {"here", false}}));
  EXPECT_EQ(hub_->toRead(me.id()), 0);  // a packet to oneself is not counted for peeks

  // The sending device does not get its own packet back on its next sign-in.
  phone->close();
  clock_.runPosted();
  auto phoneAgain = signIn(me, {{"device", "phone"}});
  EXPECT_EQ(phoneAgain->texts()[1]["held"], 0);
  auto desk = signIn(me, {{"device", "desk"}, {"stamp", true}});
  EXPECT_EQ(desk->texts()[1]["held"], 1);
  ASSERT_EQ(desk->frames().size(), 1u);
  EXPECT_EQ(desk->frames()[0][0], 7);
  EXPECT_EQ(desk->frames()[0][17], 5);

  phoneAgain->sayBytes(direct(2, me.id(), "live"));
  EXPECT_EQ(phoneAgain->lastText(), (base::Json{{"ack", 2}, {"here", true}}));
  EXPECT_EQ(desk->frames().back()[0], 7);
}

TEST_F(HubRoutingTest, HeldPacketsAreHandedOverInOrderAndQuietOnesBecomeKindOne) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  for (std::uint32_t i = 1; i <= 3; ++i)
    a->sayBytes(direct(i, bob.id(), "m" + std::to_string(i), i == 2 ? 8 : 1));
  EXPECT_EQ(a->lastText(), (base::Json{{"ack", 3}, {"here", false}}));
  EXPECT_EQ(hub_->toRead(bob.id()), 2);
  EXPECT_EQ(hub_->heldBytes(), 3 * (17 + 2 + 256));

  auto b = signIn(bob);
  EXPECT_EQ(b->texts()[1]["held"], 3);
  const auto frames = b->frames();
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i][0], 1);
    EXPECT_EQ(base::textOf(base::ByteView(frames[i]).subspan(17)), "m" + std::to_string(i + 1));
  }
  EXPECT_EQ(hub_->heldBytes(), 0);
  EXPECT_EQ(hub_->heldCount(bob.id()), 0u);
}

TEST_F(HubRoutingTest, PacketsNotTakenAreHeldAgainInFrontOfNewerOnes) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  for (std::uint32_t i = 0; i < 10; ++i)
    a->sayBytes(direct(i, bob.id(), "old" + std::to_string(i)));
  auto shortSocket = std::make_shared<ShortSocket>(clock_, 3);
  hub_->attach(shortSocket, "198.51.100.3");
  shortSocket->say(helloV1(*shortSocket, bob));
  EXPECT_EQ(shortSocket->frames().size(), 3u);
  EXPECT_EQ(hub_->heldCount(bob.id()), 7u);
  shortSocket->drop();
  clock_.runPosted();
  a->sayBytes(direct(11, bob.id(), "new"));
  auto b = signIn(bob);
  const auto frames = b->frames();
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(base::textOf(base::ByteView(frames.front()).subspan(17)), "old3");
  EXPECT_EQ(base::textOf(base::ByteView(frames.back()).subspan(17)), "new");
}

TEST_F(HubRoutingTest, HoldLimitsByCountBytesAndBudget) {
  HubConfig config;
  config.heldBudget = 100'000'000;
  makeHub(config);
  TestKey alice, bob, carol;
  auto a = signIn(alice);
  for (std::uint32_t i = 0; i < 2'000; ++i)
    a->sayBytes(direct(i, bob.id(), "x"));
  EXPECT_EQ(a->lastText(), (base::Json{{"ack", 1999}, {"here", false}}));
  a->sayBytes(direct(2'000, bob.id(), "x"));
  EXPECT_EQ(a->lastText(), (base::Json{{"nak", 2000}, {"err", "full"}}));

  // 8 MiB of frame bytes per id: 128 frames of 65,536 bytes fill it exactly.
  const std::string payload(65'536 - 17, 'p');
  for (std::uint32_t i = 0; i < 128; ++i)
    a->sayBytes(direct(i, carol.id(), payload));
  EXPECT_EQ(a->lastText()["here"], false);
  a->sayBytes(direct(999, carol.id(), "p"));
  EXPECT_EQ(a->lastText()["err"], "full");

  hub_->stop();
  hub_.reset();
  HubConfig small;
  small.heldBudget = 2 * (18 + 256);
  makeHub(small);
  auto a2 = signIn(alice);
  a2->sayBytes(direct(1, bob.id(), "y"));
  a2->sayBytes(direct(2, bob.id(), "y"));
  EXPECT_EQ(a2->lastText()["here"], false);
  a2->sayBytes(direct(3, carol.id(), "y"));
  EXPECT_EQ(a2->lastText()["err"], "full");
}

TEST_F(HubRoutingTest, SweepDropsWhatIsThirtyDaysOld) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  a->sayBytes(direct(1, bob.id(), "old"));
  clock_.advance(1'000);
  a->sayBytes(direct(2, bob.id(), "young"));
  clock_.advance(Hub::kAgeMs - 1'000);
  hub_->sweep();
  EXPECT_EQ(hub_->heldCount(bob.id()), 1u);
  EXPECT_EQ(hub_->toRead(bob.id()), 1);
  clock_.advance(1'000);
  hub_->sweep();
  EXPECT_EQ(hub_->heldCount(bob.id()), 0u);
  EXPECT_EQ(hub_->heldBytes(), 0);
}

TEST_F(HubRoutingTest, DeliverFromAnotherRelayWritesOrHolds) {
  makeHub();
  TestKey alice, bob;
  const base::Bytes payload = base::bytesOf("far");
  EXPECT_EQ(hub_->deliver(bob.id(), alice.id(), payload), false);
  auto b = signIn(bob);
  EXPECT_EQ(b->frames().size(), 1u);
  EXPECT_EQ(hub_->deliver(bob.id(), alice.id(), payload), true);
  EXPECT_EQ(b->frames().size(), 2u);
  std::string upper = bob.id();
  for (auto& c : upper)
    c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(hub_->deliver(upper, alice.id(), payload), std::nullopt);
  EXPECT_EQ(hub_->deliver(bob.id(), alice.id(), base::Bytes{}), std::nullopt);
  EXPECT_EQ(hub_->deliver(bob.id(), alice.id(), base::Bytes(Hub::kMostFrame - 16, 1)), std::nullopt);
}

}  // namespace
}  // namespace relay::testing

namespace relay::testing {
namespace {

TEST_F(HubRoutingTest, HeldPacketsAndRoomHistorySurviveARestart) {
  HubConfig config;
  config.folder = folder();
  config.storeHeld = true;
  makeHub(config);
  const std::int64_t firstSince = hub_->since();
  TestKey alice, bob;
  const std::string room(32, 'd'), token(64, 'e');
  {
    auto a = signIn(alice);
    a->sayBytes(direct(1, bob.id(), "one"));
    a->sayBytes(direct(2, bob.id(), "two", 8));
    a->say(base::Json{{"join", room}, {"token", token}});
    a->sayBytes(roomFrame(3, room, "history"));
    clock_.advance(1'000);
    hub_->stop();
    hub_.reset();
  }
  EXPECT_TRUE(std::filesystem::exists(folder() / "held" / "seg-00000001.log"));
  clock_.advance(60'000);
  makeHub(config);
  EXPECT_EQ(hub_->since(), firstSince);  // a clean stop keeps "since" reaching back
  EXPECT_EQ(hub_->toRead(bob.id()), 1);
  auto b = signIn(bob);
  EXPECT_EQ(b->texts()[1]["held"], 2);
  b->say(base::Json{{"join", room}, {"token", token}});
  const auto frames = b->frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(base::textOf(base::ByteView(frames[0]).subspan(17)), "one");
  EXPECT_EQ(frames[1][0], 1);
  EXPECT_EQ(base::textOf(base::ByteView(frames[2]).subspan(33)), "history");

  // Handed-over packets are dropped from disk: a second restart brings only the room history back.
  clock_.advance(1'000);
  hub_->stop();
  hub_.reset();
  makeHub(config);
  EXPECT_EQ(hub_->heldCount(bob.id()), 0u);
  EXPECT_GT(hub_->keptBytes(), 0);
}

// With a held store, "held" is said only once the packet is in the store's file.
TEST_F(HubRoutingTest, HeldIsSaidOnlyOnceThePacketIsWritten) {
  HubConfig config;
  config.folder = folder();
  config.storeHeld = true;
  makeHub(config);
  TestKey alice, bob;
  auto a = signIn(alice);
  const std::size_t before = a->texts().size();
  a->sayBytes(direct(7, bob.id(), "later"));
  clock_.runPosted();
  EXPECT_EQ(a->texts().size(), before);
  clock_.advance(HeldStore::kWriteDelayMs);
  clock_.runPosted();
  ASSERT_EQ(a->texts().size(), before + 1);
  EXPECT_EQ(a->texts().back()["ack"], 7);
  EXPECT_EQ(a->texts().back()["here"], false);
  EXPECT_GT(std::filesystem::file_size(folder() / "held" / "seg-00000001.log"), 8u);
}

TEST_F(HubRoutingTest, AnEndOverItsWireBudgetGetsNoMorePacketsAndCatchesUpWhenItDrains) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  auto b = signIn(bob);
  const std::string room(32, 'e'), token(64, 'f');
  a->say(base::Json{{"join", room}, {"token", token}});
  b->say(base::Json{{"join", room}, {"token", token}});

  b->full = true;
  a->sayBytes(direct(1, bob.id(), "one"));
  EXPECT_EQ(a->lastText(), (base::Json{{"ack", 1}, {"here", false}}));
  EXPECT_EQ(hub_->deliver(bob.id(), alice.id(), base::bytesOf("two")), false);
  a->sayBytes(roomFrame(2, room, "passing"));
  EXPECT_TRUE(b->frames().empty());
  EXPECT_EQ(hub_->heldCount(bob.id()), 2u);

  // Drained: what was held goes first, then the new packet.
  b->full = false;
  a->sayBytes(direct(3, bob.id(), "three"));
  EXPECT_EQ(a->lastText(), (base::Json{{"ack", 3}, {"here", true}}));
  std::vector<std::string> got;
  for (const auto& frame : b->frames())
    got.push_back(base::textOf(base::ByteView(frame).subspan(17)));
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(hub_->heldCount(bob.id()), 0u);
}

}  // namespace
}  // namespace relay::testing
