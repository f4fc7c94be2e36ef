#include "app/net/service/net.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/service/absent_carrier.h"
#include "app/net/service/pair_room.h"
#include "app/net/service/sms_carrier.h"
#include "app/net/service/tests/test_ground.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using testing::TestGround;

TEST(NetService, PeerLabelsEventsAndSendingBeforeStart) {
  EXPECT_EQ(Net::who(Peer{"abcdef0123", std::nullopt, std::nullopt, std::nullopt}), "abcdef");
  EXPECT_EQ(Net::who(Peer{"abc", std::nullopt, std::nullopt, std::nullopt}), "abc");
  EXPECT_EQ(Net::who(Peer{"abcdef0123", std::nullopt, std::string("+4912345678"), std::string("")}),
            "+4912345678");
  EXPECT_EQ(Net::who(Peer{"abcdef0123", std::nullopt, std::string("+4912345678"), std::string("Ann")}),
            "Ann");

  Net net;
  for (int i = 0; i < 31; ++i)
    net.note("event " + std::to_string(i));
  EXPECT_EQ(net.events().size(), 30u);
  EXPECT_EQ(net.events().front().text, "event 30");
  EXPECT_EQ(net.events().back().text, "event 1");

  const Envelope envelope("text");
  auto delivery = base::runUntilDone(net.send(Peer{"aa", {}, {}, {}}, envelope));
  EXPECT_EQ(delivery.id, envelope.id());
  EXPECT_FALSE(delivery.via);
  EXPECT_EQ(delivery.reasons, std::vector<std::string>{"the routes are not set up"});
  EXPECT_EQ(net.hubUrl(), Net::homeHub());
  EXPECT_TRUE(net.on());
}

TEST(NetService, AClosedPairRoomSendsNothingAndClosingWithdrawsItsReason) {
  Net net;
  PairRoom room(net);
  base::runUntilDone(net.want("gmpair", true));
  room.showCode("https://link.example/#secret");
  room.done();
  EXPECT_FALSE(room.isOpen());
  room.close();
  base::drain();
  EXPECT_FALSE(room.isOpen());
}

TEST(NetService, FormerDefaultRelaysAreTheMakersHubAddressesOnly) {
  const std::vector<std::string> sites{"corvel.example", "www.corvel-mail.example"};
  const std::string home = "wss://relay.corvel.example/hub";
  struct Case {
    std::string address;
    bool former;
  };
  const std::vector<Case> cases = {
      {" wss://corvel.example/hub ", true},    {"wss://www.corvel.example/hub", true},
      {"wss://corvel-mail.example/hub", true}, {"wss://corvel.example:8443/hub", false},
      {"wss://corvel.example/hub?x=1", false}, {"wss://corvel.example/hubs", false},
      {"ws://corvel.example/hub", false},      {"wss://relay.corvel.example/hub", false},
      {"wss://other.example/hub", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Net::isFormerDefaultHubOf(c.address, home, sites), c.former) << c.address;
}

TEST(NetService, PhoneTextsStayDownOnADesktopAndKnowNumbers) {
  for (const auto& [text, number] : std::vector<std::pair<std::string, bool>>{{" +49 (30) 123-45.67 ", true},
                                                                              {"1234567", true},
                                                                              {"123456", false},
                                                                              {"+", false},
                                                                              {"12a4567", false}})
    EXPECT_EQ(SmsCarrier::isNumber(text), number) << text;
  TestGround ground;
  SmsCarrier sms(ground);
  base::runUntilDone(sms.start());
  EXPECT_EQ(sms.state(), CarrierState::down);
  EXPECT_EQ(sms.problem(), SmsCarrier::unavailable);
  auto refused = sms.send(Peer{"aa", {}, std::string("+491234567"), {}}, base::Bytes(134, 1));
  EXPECT_THROW(base::runUntilDone(refused), CarrierError);
}

class NetStart : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-net-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Net> make(const std::string& name) {
    auto net = std::make_unique<Net>();
    const fs::path folder = dir / name;
    net->routesStore = [folder] {
      return std::make_shared<FilesFsStore>(std::optional<fs::path>(folder / "routes"));
    };
    net->ledgerStore = [folder] {
      return std::make_shared<FilesFsStore>(std::optional<fs::path>(folder / "ledger"));
    };
    return net;
  }

  fs::path dir;
};

TEST_F(NetStart, APairedDesktopStartsNothingAndAFailedIdentityIsTheStartProblem) {
  TestGround paired;
  paired.paired = true;
  auto net = make("a");
  base::runUntilDone(net->start(paired));
  EXPECT_FALSE(net->started());
  EXPECT_TRUE(paired.settings.empty());

  TestGround failing;
  failing.identityFails = true;
  int told = 0;
  auto sub = net->changes().listen([&](const int&) { ++told; });
  base::runUntilDone(net->start(failing));
  base::drain();
  EXPECT_FALSE(net->started());
  EXPECT_EQ(net->startProblem(), "The phone did not answer");
  EXPECT_EQ(told, 1);
}

TEST_F(NetStart, ADeviceIdRestoredFromAnotherDeviceIsReplaced) {
  TestGround ground;
  const std::string old(32, 'a');
  ground.settings = {{"hub_device", old},
                     {"p2p_id", "node"},
                     {"p2p_card", "c"},
                     {"net_off", ",p2p,lan,hub,,sms"},
                     {"net_hub", "ws://127.0.0.1:1/hub"}};
  auto net = make("a");
  base::runUntilDone(net->start(ground));
  ASSERT_TRUE(net->started()) << net->startProblem().value_or("");
  EXPECT_NE(net->deviceId(), old);
  EXPECT_EQ(ground.settings["hub_device"], *net->deviceId());
  EXPECT_EQ(ground.settings["hub_device_was"].substr(0, 33), old + ":");
  EXPECT_EQ(ground.settings["p2p_id"], "");
  EXPECT_EQ(ground.settings["p2p_card"], "");
  EXPECT_EQ(net->switchboard()->off(), (std::set<std::string>{"hub", "sms", "p2p"}));
  EXPECT_EQ(net->directProblem(), AbsentCarrier::directMissing);
  std::vector<std::string> ids;
  for (Carrier* c : net->carriers())
    ids.push_back(c->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"hub", "p2p", "lan", "sms"}));  // route order
  // A second start changes nothing.
  const int sets = ground.sets;
  base::runUntilDone(net->start(ground));
  EXPECT_EQ(ground.sets, sets);
  base::runUntilDone(net->shutdown());
  EXPECT_FALSE(net->started());
  // Started again, the kept device id stays.
  ground.secrets["p2p_node"] = "n";
  const std::string kept = ground.settings["hub_device"];
  base::runUntilDone(net->start(ground));
  EXPECT_EQ(net->deviceId(), kept);
  base::runUntilDone(net->shutdown());
}

TEST_F(NetStart, KeepersOfSentEnvelopesGivenBeforeOrAfterStartAreAskedByTheLedgerCheck) {
  TestGround ground;
  ground.settings = {{"net_hub", "ws://127.0.0.1:1/hub"}};
  auto net = make("a");
  auto holder = [](const std::string& tag) {
    return [tag](const std::string&, const std::string& id) -> std::optional<Envelope> {
      Envelope::Options o;
      o.id = id + tag;
      return Envelope("text", o);
    };
  };
  net->addHolder(holder("-before"));
  base::runUntilDone(net->start(ground));
  ASSERT_TRUE(net->started()) << net->startProblem().value_or("");
  ASSERT_NE(net->ledgerCheck(), nullptr);
  net->addHolder(holder("-after"));
  std::vector<std::string> ids;
  for (const auto& h : net->ledgerCheck()->holders)
    ids.push_back(h("f", "00")->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"00-before", "00-after"}));
  base::runUntilDone(net->shutdown());
}

TEST_F(NetStart, TwoDevicesOnARealRelaySignInAndExchangeEnvelopesBookedInTheirLedgers) {
  relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort());
  TestGround groundA, groundB;
  groundA.befriend(groundB);
  groundB.befriend(groundA);
  groundA.settings["net_hub"] = groundB.settings["net_hub"] = relay.url();
  auto a = make("a");
  auto b = make("b");
  std::vector<Received> atB;
  b->addReceiver([&](const Received& r) { atB.push_back(r); });
  base::runUntilDone(a->start(groundA));
  base::runUntilDone(b->start(groundB));
  ASSERT_TRUE(a->started() && b->started());
  ASSERT_TRUE(base::runUntil(
      [&] { return a->hub()->state() == CarrierState::up && b->hub()->state() == CarrierState::up; },
      std::chrono::seconds(20)));
  auto peerB = *a->byId(groundB.keys.id());
  Envelope::Options o;
  o.body = {{"t", "hello"}};
  const Envelope hello("text", o);
  auto delivery = base::runUntilDone(a->send(peerB, hello), std::chrono::seconds(20));
  EXPECT_EQ(delivery.via, "hub");
  EXPECT_TRUE(delivery.acked);
  ASSERT_TRUE(base::runUntil([&] { return !atB.empty(); }));
  EXPECT_EQ(atB[0].envelope.id(), hello.id());
  const auto test = base::runUntilDone(b->test(*b->byId(groundA.keys.id())), std::chrono::seconds(20));
  EXPECT_TRUE(test.delivery.acked);
  EXPECT_EQ(b->events().front().text.rfind("A test reached ", 0), 0u) << b->events().front().text;
  EXPECT_EQ(b->events().front().via, "hub");

  ASSERT_EQ(a->ledger()->sentTo(groundB.keys.id()).size(), 1u);
  EXPECT_TRUE(a->ledger()->sentTo(groundB.keys.id())[0].answered);
  ASSERT_EQ(b->ledger()->gotFrom(groundA.keys.id()).size(), 1u);
  base::runUntilDone(a->shutdown());
  base::runUntilDone(b->shutdown());
}

}  // namespace
}  // namespace net
