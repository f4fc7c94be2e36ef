#include "relay/hub/tests/hub_fixture.h"
#include "relay/moves/relay_moves.h"

namespace relay::testing {
namespace {

using HubDirectoryTest = HubFixture;

base::Json moveJson(const TestKey& from, const TestKey& to, std::int64_t t) {
  const auto signedBytes = wire::moveSignedBytes("", to.id(), to.publicKey(), from.id(), from.publicKey(), t);
  const auto so = from.sign(signedBytes);
  const auto sn = to.sign(wire::moveCountersignedBytes(signedBytes, so));
  return base::Json{{"v", 1},       {"o", from.id()},           {"ok", from.keyBase64()},
                    {"n", to.id()}, {"nk", to.keyBase64()},     {"t", t},
                    {"d", ""},      {"so", base::toBase64(so)}, {"sn", base::toBase64(sn)}};
}

TEST_F(HubDirectoryTest, RefusalSentencesByFamily) {
  makeHub();
  TestKey key;
  auto socket = signIn(key);
  const struct {
    const char* dir;
    const char* sentence;
  } cases[] = {
      {"acct-get", "This server keeps no accounts."}, {"acct-wasnt", "This server keeps no accounts."},
      {"word", "This server keeps no invite words."}, {"invites-drop", "This server keeps no invites."},
      {"whatever", "This server keeps no handles."},
  };
  for (const auto& c : cases) {
    socket->say(base::Json{{"dir", c.dir}});
    EXPECT_EQ(socket->lastText(), (base::Json{{"dir", "err"}, {"about", c.dir}, {"err", c.sentence}}))
        << c.dir;
  }
  // Home records are the home book's: a "home" without a record is a bad one, not a refusal.
  socket->say(base::Json{{"dir", "home"}});
  EXPECT_EQ(socket->lastText(), (base::Json{{"dir", "home"}, {"ok", false}, {"err", "bad"}}));
}

TEST_F(HubDirectoryTest, MoveHandedInByTheNewIdRetiresTheOldOne) {
  makeHub();
  TestKey oldKey, newKey, friendKey;
  auto old = signIn(oldKey);
  const auto statement = moveJson(oldKey, newKey, clock_.now());

  old->say(base::Json{{"dir", "move"}, {"move", statement}});
  EXPECT_EQ(old->lastText(), (base::Json{{"dir", "move"}, {"ok", false}, {"err", "not yours"}}));

  auto fresh = signIn(newKey);
  fresh->say(base::Json{{"dir", "move"}, {"move", statement}});
  EXPECT_EQ(fresh->lastText(), (base::Json{{"dir", "move"},
                                           {"ok", true},
                                           {"o", oldKey.id()},
                                           {"n", newKey.id()},
                                           {"listed", false},
                                           {"contested", false}}));
  EXPECT_EQ(old->closeCode, 4410);
  fresh->say(base::Json{{"dir", "move"}, {"move", statement}});
  EXPECT_EQ(fresh->lastText()["again"], true);
  auto broken = statement;
  broken["t"] = clock_.now() + 1;
  fresh->say(base::Json{{"dir", "move"}, {"move", broken}});
  EXPECT_EQ(fresh->lastText()["err"], "bad");

  // The old id can no longer sign in, and packets to it say where it went, once per end.
  auto again = connect();
  again->say(helloV1(*again, oldKey));
  EXPECT_EQ(again->lastText()["err"], "moved");
  EXPECT_EQ(again->lastText()["move"]["n"], newKey.id());
  EXPECT_EQ(again->closeCode, 4410);

  auto f = signIn(friendKey);
  f->sayBytes(direct(5, oldKey.id(), "hi"));
  f->sayBytes(direct(6, oldKey.id(), "hi"));
  std::vector<base::Json> answers = f->textsAfter(2);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (base::Json{{"nak", 5}, {"err", "moved"}}));
  EXPECT_EQ(answers[1]["moved"], oldKey.id());
  EXPECT_EQ(answers[2], (base::Json{{"nak", 6}, {"err", "moved"}}));

  // Saves of the ledger are gathered on a short timer.
  EXPECT_TRUE(hub_->moves().dirty());
}

TEST_F(HubDirectoryTest, MovesAreRatedPerIdAndPerPlace) {
  makeHub();
  TestKey newKey;
  auto socket = signIn(newKey);
  std::vector<TestKey> olds(11);
  for (int i = 0; i < 10; ++i) {
    socket->say(base::Json{{"dir", "move"}, {"move", moveJson(olds[i], newKey, clock_.now())}});
    EXPECT_EQ(socket->lastText()["ok"], true) << i;
  }
  socket->say(base::Json{{"dir", "move"}, {"move", moveJson(olds[10], newKey, clock_.now())}});
  EXPECT_EQ(socket->lastText()["err"], "busy");
  EXPECT_FALSE(hub_->moves().retired(olds[10].id()));
  clock_.advance(3'600'000);
  socket->say(base::Json{{"dir", "move"}, {"move", moveJson(olds[10], newKey, clock_.now())}});
  EXPECT_EQ(socket->lastText()["ok"], true);

  // Thirty from one place in an hour, whatever the ids.
  clock_.advance(3'600'000);
  std::vector<TestKey> people(31);
  int refused = 0;
  for (auto& person : people) {
    auto s = signIn(person);
    TestKey gone;
    s->say(base::Json{{"dir", "move"}, {"move", moveJson(gone, person, clock_.now())}});
    if (s->lastText()["err"] == "busy") ++refused;
  }
  EXPECT_EQ(refused, 1);
}

TEST_F(HubDirectoryTest, AFullLedgerSaysBusyAndARetiredIdStaysOut) {
  HubConfig config;
  config.folder = folder();
  config.mostMoves = 1;
  makeHub(config);
  TestKey leaked, successor, other, otherNew;
  auto fresh = signIn(successor);
  fresh->say(base::Json{{"dir", "move"}, {"move", moveJson(leaked, successor, clock_.now())}});
  EXPECT_EQ(fresh->lastText()["ok"], true);
  clock_.advance(86'400'000 + 600'000);  // the move settles at a sweep

  auto late = signIn(otherNew);
  late->say(base::Json{{"dir", "move"}, {"move", moveJson(other, otherNew, clock_.now())}});
  EXPECT_EQ(late->lastText(), (base::Json{{"dir", "move"}, {"ok", false}, {"err", "busy"}}));
  EXPECT_FALSE(hub_->moves().retired(other.id()));

  // Whoever holds the leaked key is still refused, also by the hub that reads the ledger back.
  hub_->stop();
  makeHub(config);
  auto thief = connect();
  thief->say(helloV1(*thief, leaked));
  EXPECT_EQ(thief->lastText()["err"], "moved");
  EXPECT_EQ(thief->closeCode, 4410);
}

}  // namespace
}  // namespace relay::testing
