// The limits of kept room history: frames and bytes per room, the budget over all rooms, and a token change.

#include "relay/hub/tests/hub_fixture.h"

namespace relay::testing {
namespace {

using HubKeptTest = HubFixture;

const std::string kRoomA(32, 'a');
const std::string kRoomB(32, 'b');
const std::string kRoomC(32, 'c');
const std::string kToken(64, '1');

// A kept frame as the hub sends it: kind, room, sender, payload.
constexpr std::int64_t kKeptHead = 33;

base::Json joinOf(const std::string& room, const std::string& token = kToken) {
  return {{"join", room}, {"token", token}};
}

std::int64_t keptIn(const Hub& hub, const std::string& room) {
  const auto all = hub.keptByRoom();
  const auto* bytes = all.find(room);
  return bytes ? *bytes : 0;
}

TEST_F(HubKeptTest, ARoomKeepsItsNewestFiveThousandFrames) {
  HubConfig config;
  config.keptBudget = std::int64_t{1} << 30;
  makeHub(config);
  TestKey alice, bob;
  auto a = signIn(alice);
  a->say(joinOf(kRoomA));
  a->sayBytes(roomFrame(3, kRoomA, std::string(100, 'x')));  // longer than the rest, so its loss shows
  for (int i = 0; i < 5'000; ++i)
    a->sayBytes(roomFrame(3, kRoomA, "frame" + std::to_string(10'000 + i)));
  EXPECT_EQ(keptIn(*hub_, kRoomA), 5'000 * (kKeptHead + 10));
  EXPECT_EQ(hub_->keptBytes(), 5'000 * (kKeptHead + 10));

  auto b = signIn(bob);
  b->say(joinOf(kRoomA));
  const auto history = b->frames();
  ASSERT_EQ(history.size(), 300u);
  EXPECT_EQ(base::textOf(base::ByteView(history.back()).subspan(kKeptHead)), "frame14999");
}

TEST_F(HubKeptTest, ARoomKeepsAtMost32MiBButNeverPushesOutItsOnlyFrame) {
  HubConfig config;
  config.keptBudget = std::int64_t{1} << 30;
  makeHub(config);
  TestKey alice;
  auto a = signIn(alice);
  a->say(joinOf(kRoomA));
  // The largest frame a client may send: 65,568 bytes in, 65,584 kept.
  const std::string payload(Hub::kMostFrame - 17, 'p');
  for (int i = 0; i < 520; ++i)
    a->sayBytes(roomFrame(3, kRoomA, payload));
  const std::int64_t kept = kKeptHead + static_cast<std::int64_t>(payload.size());
  EXPECT_EQ(kept, 65'584);
  EXPECT_EQ(keptIn(*hub_, kRoomA), 511 * kept);  // 512 would pass 33,554,432

  // With a room limit below one frame, the newest frame stays on its own.
  config.keptRoomBytes = 100;
  makeHub(config);
  auto again = signIn(alice);
  again->say(joinOf(kRoomB));
  again->sayBytes(roomFrame(3, kRoomB, std::string(200, 'o')));
  EXPECT_EQ(keptIn(*hub_, kRoomB), kKeptHead + 200);
  again->sayBytes(roomFrame(3, kRoomB, std::string(150, 'n')));
  EXPECT_EQ(keptIn(*hub_, kRoomB), kKeptHead + 150);
}

TEST_F(HubKeptTest, OverTheBudgetTheRoomWithMostFramesLosesItsOldestFirst) {
  const std::int64_t frame = kKeptHead + 10;
  HubConfig config;
  config.keptBudget = 10 * frame;
  makeHub(config);
  TestKey alice;
  auto a = signIn(alice);
  for (const auto& room : {kRoomA, kRoomB, kRoomC})
    a->say(joinOf(room));
  auto send = [&](const std::string& room, int n) {
    for (int i = 0; i < n; ++i)
      a->sayBytes(roomFrame(3, room, "0123456789"));
  };
  const struct {
    const char* step;
    const std::string& room;
    int frames;
    std::int64_t a, b, c;
  } steps[] = {
      {"A 6, B 3: under the budget", kRoomA, 0, 6, 3, 0},
      {"B's 4th reaches the budget exactly", kRoomB, 1, 6, 4, 0},
      {"B's 5th goes over: A has most", kRoomB, 1, 5, 5, 0},
      {"C's 1st: A and B tie, A came first", kRoomC, 1, 4, 5, 1},
      {"C's 2nd: B has most", kRoomC, 1, 4, 4, 2},
  };
  send(kRoomA, 6);
  send(kRoomB, 3);
  for (const auto& s : steps) {
    send(s.room, s.frames);
    EXPECT_EQ(keptIn(*hub_, kRoomA), s.a * frame) << s.step;
    EXPECT_EQ(keptIn(*hub_, kRoomB), s.b * frame) << s.step;
    EXPECT_EQ(keptIn(*hub_, kRoomC), s.c * frame) << s.step;
    EXPECT_LE(hub_->keptBytes(), config.keptBudget) << s.step;
  }
}

TEST_F(HubKeptTest, ANewTokenStartsANewHistory) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  a->say(joinOf(kRoomA));
  a->sayBytes(roomFrame(3, kRoomA, "old one"));
  a->sayBytes(roomFrame(4, kRoomA, "old two"));
  a->say(base::Json{{"leave", kRoomA}});
  EXPECT_EQ(hub_->roomCount(), 0u);

  // The room is made again under another token: the old history is not handed out, and goes with the
  // first frame kept under the new token.
  const std::string other(64, '2');
  auto b = signIn(bob);
  b->say(joinOf(kRoomA, other));
  EXPECT_EQ(b->lastText()["ok"], true);
  EXPECT_TRUE(b->frames().empty());
  EXPECT_EQ(keptIn(*hub_, kRoomA), 2 * kKeptHead + 14);
  b->sayBytes(roomFrame(3, kRoomA, "new"));
  EXPECT_EQ(keptIn(*hub_, kRoomA), kKeptHead + 3);
  EXPECT_EQ(hub_->keptBytes(), kKeptHead + 3);

  auto c = signIn(alice);
  c->say(joinOf(kRoomA, other));
  ASSERT_EQ(c->frames().size(), 1u);
  EXPECT_EQ(base::textOf(base::ByteView(c->frames()[0]).subspan(kKeptHead)), "new");
}

}  // namespace
}  // namespace relay::testing
