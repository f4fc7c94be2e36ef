// Two devices, each with its own network service and data folder, on real relays: sign-in, envelopes
// both ways booked in both ledgers, the automatic choice away from a refusing relay, and a relay killed
// and started again mid-way.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/net/homes/home_record.h"
#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/relays/auto_relay.h"
#include "app/net/service/net.h"
#include "app/net/service/tests/test_ground.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using testing::TestGround;

Envelope friendly(const std::string& words) {
  Envelope::Options o;
  o.body = {{"t", words}};
  return Envelope("text", std::move(o));
}

// Whether what one side's ledger says it sent the other side's ledger got, and the other way round: each
// side's summary is matched against the other's book as a comparison of notes would.
bool ledgersAgree(Ledger& mine, const std::string& me, Ledger& theirs, const std::string& them) {
  const auto mySummary = mine.summary(them);
  const auto theirSummary = theirs.summary(me);
  for (const auto& sent : theirSummary["s"])
    if (!theirs.sentTo(me).empty() && !mine.matchGot(them, sent[0].get<std::string>())) {
      bool already = false;
      for (const auto& got : mine.gotFrom(them))
        already = already || (got.id == sent[0].get<std::string>() && got.matched);
      if (!already) return false;
    }
  for (const auto& got : theirSummary["g"]) {
    bool found = false;
    for (const auto& sent : mine.sentTo(them))
      found = found || sent.id == got.get<std::string>();
    if (!found) return false;
    mine.matchSent(them, got.get<std::string>());
  }
  for (const auto& sent : mine.sentTo(them))
    if (!sent.matched) return false;
  return mySummary["s"].size() == theirSummary["g"].size();
}

class NetEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-net-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Net> make(const std::string& name) {
    auto net = std::make_unique<Net>();
    const fs::path folder = dir / name / "ledger";
    net->ledgerStore = [folder] { return std::make_shared<FilesFsStore>(std::optional<fs::path>(folder)); };
    const fs::path routes = dir / name / "routes";
    net->routesStore = [routes] { return std::make_shared<FilesFsStore>(std::optional<fs::path>(routes)); };
    return net;
  }
  static bool bothUp(Net& a, Net& b) {
    return base::runUntil(
        [&] { return a.hub()->state() == CarrierState::up && b.hub()->state() == CarrierState::up; },
        std::chrono::seconds(40));
  }

  fs::path dir;
};

TEST_F(NetEndToEnd, TwoDevicesOnRealRelays) {
  auto relay = std::make_unique<relay_e2e::Relay>(dir / "relay", relay_e2e::freePort());
  const std::string refusing = "ws://127.0.0.1:" + std::to_string(relay_e2e::freePort()) + "/hub";
  const OfficialTable table = {{"sea", "Seattle", 0, 0, "US", relay->url()},
                               {"mex", "Mexico City", 0, 0, "MX", refusing}};
  OfficialRelays relays(table);

  TestGround groundA, groundB;
  groundA.befriend(groundB);
  groundB.befriend(groundA);
  groundA.settings["net_hub"] = groundB.settings["net_hub"] = refusing;
  auto a = make("a");
  auto b = make("b");
  std::vector<Received> atA, atB;
  a->addReceiver([&](const Received& r) { atA.push_back(r); });
  b->addReceiver([&](const Received& r) { atB.push_back(r); });
  base::runUntilDone(a->start(groundA));
  base::runUntilDone(b->start(groundB));
  ASSERT_TRUE(a->started() && b->started());

  // Offered a refusing relay and a working one, each device settles on the working one and says why.
  for (Net* net : {a.get(), b.get()}) {
    AutoRelay chooser(*net, relays);
    const auto moved = base::runUntilDone(chooser.look(), std::chrono::seconds(30));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->code, "sea");
    EXPECT_EQ(net->events().front().text.rfind("Moved to the relay in Seattle, the fastest from here (", 0),
              0u);
  }
  ASSERT_TRUE(bothUp(*a, *b));

  const std::string idA = groundA.keys.id();
  const std::string idB = groundB.keys.id();
  // Each watches the other on the relay, so each sees the other online.
  EXPECT_TRUE(base::runUntil(
      [&] {
        const auto seen = a->presenceOfId(idB);
        return seen && seen->online;
      },
      std::chrono::seconds(20)));
  EXPECT_FALSE(a->presenceOfId(std::string(32, '9')));
  auto there = base::runUntilDone(a->send(*a->byId(idB), friendly("there")), std::chrono::seconds(20));
  auto back = base::runUntilDone(b->send(*b->byId(idA), friendly("back")), std::chrono::seconds(20));
  EXPECT_TRUE(there.acked && back.acked) << there.toString() << " " << back.toString();
  ASSERT_TRUE(base::runUntil([&] { return atA.size() == 1 && atB.size() == 1; }));
  EXPECT_EQ(atB[0].envelope.body()["t"], "there");
  EXPECT_EQ(atA[0].envelope.body()["t"], "back");
  EXPECT_EQ(a->ledger()->sentTo(idB).size(), 1u);
  EXPECT_EQ(a->ledger()->gotFrom(idB).size(), 1u);
  EXPECT_EQ(b->ledger()->sentTo(idA).size(), 1u);
  EXPECT_EQ(b->ledger()->gotFrom(idA).size(), 1u);
  EXPECT_TRUE(ledgersAgree(*a->ledger(), idA, *b->ledger(), idB));
  EXPECT_TRUE(ledgersAgree(*b->ledger(), idB, *a->ledger(), idA));

  // The relay dies mid-way: what is handed to it before is kept in its held store; what is sent while it
  // is gone is taken by no carrier and booked as sent nowhere; once it is back both devices dial again.
  base::runUntilDone(b->setOn(false));
  auto heldForB = base::runUntilDone(a->send(*a->byId(idB), friendly("held")), std::chrono::seconds(20));
  EXPECT_EQ(heldForB.via, "hub");
  relay->kill();
  ASSERT_TRUE(
      base::runUntil([&] { return a->hub()->state() != CarrierState::up; }, std::chrono::seconds(20)));
  auto whileDown = base::runUntilDone(a->send(*a->byId(idB), friendly("lost?")), std::chrono::seconds(20));
  EXPECT_FALSE(whileDown.via);
  relay->start();
  base::runUntilDone(b->setOn(true));
  ASSERT_TRUE(bothUp(*a, *b));
  auto after = base::runUntilDone(a->send(*a->byId(idB), friendly("after")), std::chrono::seconds(20));
  EXPECT_TRUE(after.acked) << after.toString();
  ASSERT_TRUE(base::runUntil([&] { return atB.size() >= 3; }, std::chrono::seconds(30)));
  std::set<std::string> cameToB;
  for (const auto& r : atB)
    cameToB.insert(r.envelope.id());
  for (const auto& sent : a->ledger()->sentTo(idB))
    EXPECT_TRUE(cameToB.contains(sent.id)) << sent.id << " was booked as sent and never came";
  EXPECT_EQ(a->ledger()->sentTo(idB).size(), 3u);

  // The ledger outlives the service: started again over the same folder, the books come back.
  base::runUntilDone(a->shutdown());
  base::runUntilDone(b->shutdown());
  auto again = make("a");
  base::runUntilDone(again->start(groundA));
  ASSERT_TRUE(base::runUntil([&] { return again->ledger()->loaded(); }));
  EXPECT_EQ(again->ledger()->sentTo(idB).size(), 3u);
  // So does the route history, seeded back into the new switchboard.
  ASSERT_TRUE(base::runUntil([&] { return again->switchboard()->used().contains(idB); }));
  EXPECT_EQ(again->switchboard()->used().find(idB)->sentBy, "hub");
  base::runUntilDone(again->shutdown());
}

// The network service's homes make and hand in each account's record once the link is up; the relay keeps
// the newest and gives it back to its owner only.
TEST_F(NetEndToEnd, TheRelayKeepsTheAccountsHomeRecordAndGivesItBackToItsOwnerOnly) {
  relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort());
  TestGround ground, other;
  ground.befriend(other);
  other.befriend(ground);
  ground.settings["net_hub"] = other.settings["net_hub"] = relay.url();
  auto net = make("a");
  auto otherNet = make("b");
  base::runUntilDone(net->start(ground));
  base::runUntilDone(otherNet->start(other));
  ASSERT_TRUE(bothUp(*net, *otherNet));
  ASSERT_NE(net->homes(), nullptr);
  // The ledger's check has no direct lines in this build: it offers no check but keeps the relay sessions.
  ASSERT_NE(net->ledgerCheck(), nullptr);
  EXPECT_FALSE(net->ledgerCheck()->canCheckNow());
  ASSERT_TRUE(base::runUntil([&] { return !net->ledger()->sessions().empty(); }));
  EXPECT_EQ(net->ledger()->sessions().back().relay, relay.url());
  ASSERT_TRUE(base::runUntil([&] { return net->homes()->record() && otherNet->homes()->record(); }));
  const HomeRecord own = *net->homes()->record();
  EXPECT_TRUE(net->homes()->livesHere(own));
  EXPECT_EQ(ground.settings["net_home_n"], std::to_string(own.serial()));
  EXPECT_EQ(base::parseJson(ground.settings["net_home"]), base::Json::parse(base::compact(own.toJson())));

  // An older record handed in by hand is held: the relay answers with the serial it keeps.
  std::vector<base::Json> answers, otherAnswers;
  auto sub = net->hub()->homes().listen([&](const base::Json& m) { answers.push_back(m); });
  auto otherSub = otherNet->hub()->homes().listen([&](const base::Json& m) { otherAnswers.push_back(m); });
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const auto older = base::runUntilDone(HomeRecord::make(ground.signer, {relay.url()}, 2, now));
  const std::string id = ground.keys.id();
  ASSERT_TRUE(
      net->hub()->sayHandles({{"dir", "home"}, {"rec", base::Json::parse(base::compact(older.toJson()))}}));
  ASSERT_TRUE(base::runUntil([&] { return !answers.empty(); }));
  for (const auto& answer : answers) {
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_EQ(answer["n"], own.serial()) << answer.dump();
  }

  answers.clear();
  net->hub()->sayHandles({{"dir", "home?"}, {"a", id}});
  otherNet->hub()->sayHandles({{"dir", "home?"}, {"a", id}});
  auto ownAnswer = [&]() -> const base::Json* {
    for (const auto& m : answers)
      if (m["dir"] == "home?") return &m;
    return nullptr;
  };
  auto otherAnswer = [&]() -> const base::Json* {
    for (const auto& m : otherAnswers)
      if (m["dir"] == "home?" && m["a"] == id) return &m;
    return nullptr;
  };
  ASSERT_TRUE(base::runUntil([&] { return ownAnswer() && otherAnswer(); }));
  const auto back = HomeRecord::check((*ownAnswer())["rec"], id, std::nullopt, now);
  ASSERT_TRUE(back) << ownAnswer()->dump();
  EXPECT_EQ(back->serial(), own.serial());
  EXPECT_EQ((*otherAnswer())["none"], true);
  // The relay's copy is no newer than the own record, so hearing it changes nothing.
  EXPECT_EQ(net->homes()->record()->serial(), own.serial());
  base::runUntilDone(net->shutdown());
  EXPECT_EQ(net->homes(), nullptr);
  base::runUntilDone(otherNet->shutdown());
}

}  // namespace
}  // namespace net
