#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/relays/added_relays.h"
#include "app/net/relays/auto_relay.h"
#include "app/net/relays/official_relays.h"
#include "app/net/relays/relay_address.h"
#include "app/net/relays/relay_check.h"
#include "app/net/service/net.h"
#include "app/net/service/tests/test_ground.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/main_loop.h"

namespace net {
namespace {

namespace fs = std::filesystem;

OfficialRelay relayAt(const std::string& code, const std::string& city, const std::string& hub) {
  return OfficialRelay{code, city, 0, 0, "XX", hub};
}

const OfficialTable kTable = {relayAt("sea", "Seattle", "wss://relay.example/hub"),
                              relayAt("mex", "Mexico City", "wss://mex.relay.example/hub"),
                              relayAt("fra", "Frankfurt", "wss://fra.relay.example/hub")};

TEST(OfficialRelays, AddressesFindTheirRelayByHost) {
  const std::vector<std::string> sites{"corvel.example"};
  EXPECT_EQ(officialRelayAt("wss://mex.relay.example/hub", kTable, sites)->code, "mex");
  EXPECT_EQ(officialRelayAt("https://MEX.relay.example/other", kTable, sites)->code, "mex");
  EXPECT_EQ(officialRelayAt("wss://www.corvel.example/hub", kTable, sites)->code, "sea");
  EXPECT_FALSE(officialRelayAt("not a uri", kTable, sites));
  EXPECT_FALSE(officialRelayAt("wss://other.example/hub", kTable, sites));
  EXPECT_EQ(kTable[1].meshUrl(), "https://mex.relay.example/mesh");
  EXPECT_EQ(relayAt("x", "X", "ws://127.0.0.1:9/hub").meshUrl(), "http://127.0.0.1:9/mesh");
  const auto table = officialTableFrom(R"([{"code":"sea","city":"Seattle","lon":1,"lat":2,"country":"US",
      "hub":"wss://relay.example/hub"},{"city":"no code"},5])");
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].lat, 2);
}

TEST(OfficialRelays, MeshReportsGiveLinksToKnownRelaysOnly) {
  OfficialRelays relays(
      kTable, [](const OfficialRelay&) -> base::Task<std::optional<MeshAnswer>> { co_return std::nullopt; });
  const auto links = relays.linksFrom(OfficialRelays::meshFrom(R"({"links":[
      {"url":"wss://relay.example/hub","ms":3,"up":true},
      {"url":"wss://mex.relay.example/hub","ms":-5,"up":"true"},
      {"url":"wss://mex.relay.example/hub","ms":-5,"up":true},
      {"url":"wss://nowhere.example/hub","ms":1,"up":true},{"ms":1}]})"));
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links.at("sea").ms, 3);
  EXPECT_TRUE(links.at("mex").up);
  EXPECT_FALSE(links.at("mex").ms);
  EXPECT_FALSE(OfficialRelays::meshFrom("[1]"));
  EXPECT_FALSE(relays.asked());
  base::runUntilDone(relays.refresh());
  EXPECT_TRUE(relays.asked());
  EXPECT_FALSE(relays.statusOf(kTable[0])->up);
}

TEST(OfficialRelays, TheFasterRelayMustWinByAMargin) {
  struct Case {
    int current;
    std::optional<int> other;
    bool linked;
    bool moves;
  };
  const std::vector<Case> cases = {
      {80, 56, true, false},   {80, 54, true, true},   {400, 299, true, true},
      {400, 300, true, false}, {80, 10, false, false},
  };
  for (const auto& c : cases) {
    std::map<std::string, RelayStatus> statuses;
    statuses["mex"] = RelayStatus{true, c.current, {{"sea", {5, true}}}};
    statuses["fra"] = RelayStatus{true, c.other, {{"sea", {5, c.linked}}}};
    auto statusOf = [&](const OfficialRelay& r) -> std::optional<RelayStatus> {
      auto it = statuses.find(r.code);
      if (it == statuses.end()) return std::nullopt;
      return it->second;
    };
    const auto best = fasterRelay("wss://mex.relay.example/hub", statusOf, kTable);
    EXPECT_EQ(best.has_value(), c.moves) << c.current << " vs " << c.other.value_or(-1);
    if (best) {
      EXPECT_EQ(best->code, "fra");
    }
  }
  auto none = [](const OfficialRelay&) -> std::optional<RelayStatus> { return RelayStatus{true, 5, {}}; };
  EXPECT_FALSE(fasterRelay("wss://own.example/hub", none, kTable));
  // The current relay does not answer: the fastest one that does wins whatever the margin; on a tie the
  // earlier relay of the table.
  auto down = [](const OfficialRelay& r) -> std::optional<RelayStatus> {
    if (r.code == "fra") return RelayStatus{};
    return RelayStatus{true, 40, {{"sea", {1, true}}}};
  };
  EXPECT_EQ(fasterRelay("wss://fra.relay.example/hub", down, kTable)->code, "sea");
}

TEST(RelayChecks, HellosAndPlacesFollowTheirShapes) {
  EXPECT_TRUE(goodHello({{"hello", std::string(16, 'a')}}));
  EXPECT_FALSE(goodHello({{"hello", std::string(15, 'a')}}));
  EXPECT_FALSE(goodHello({{"hello", std::string(16, 'A')}}));
  EXPECT_FALSE(goodHello({{"hello", std::string(129, 'a')}}));
  EXPECT_EQ(RelayPlace::from({{"city", "  Oslo "}, {"lat", 59.9}, {"lon", 10.7}})->city, "Oslo");
  EXPECT_FALSE(RelayPlace::from({{"city", "Oslo"}, {"lat", 91}, {"lon", 10.7}}));
  EXPECT_FALSE(RelayPlace::from({{"city", "Oslo"}, {"lat", 9}}));
  EXPECT_EQ(RelayPlace::from({{"city", std::string(61, 'x')}, {"lat", 0}, {"lon", 0}})->city.size(), 60u);
}

// A TCP port that takes connections and never says a word.
class SilentPort {
 public:
  SilentPort() {
    service_ = g_socket_service_new();
    port_ = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service_), nullptr, nullptr);
    g_signal_connect(service_, "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection* c, GObject*, gpointer self) {
                       static_cast<SilentPort*>(self)->held_.push_back(G_SOCKET_CONNECTION(g_object_ref(c)));
                       return TRUE;
                     }),
                     this);
    g_socket_service_start(service_);
  }
  ~SilentPort() {
    g_socket_service_stop(service_);
    g_socket_listener_close(G_SOCKET_LISTENER(service_));
    for (auto* c : held_)
      g_object_unref(c);
    g_object_unref(service_);
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/hub"; }

 private:
  GSocketService* service_;
  guint16 port_ = 0;
  std::vector<GSocketConnection*> held_;
};

class RealRelays : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-relays-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(RealRelays, ChecksTellARelayFromARefusingPortAndASilentOne) {
  relay_e2e::Relay relay(dir / "relay", relay_e2e::freePort());
  const auto good = base::runUntilDone(checkRelay(relay.url()), std::chrono::seconds(15));
  EXPECT_TRUE(good.ok()) << good.error.value_or("");
  EXPECT_TRUE(good.rtt.has_value());
  EXPECT_FALSE(good.pass);

  const auto refused =
      base::runUntilDone(checkRelay("ws://127.0.0.1:" + std::to_string(relay_e2e::freePort()) + "/hub"),
                         std::chrono::seconds(15));
  ASSERT_TRUE(refused.error);
  EXPECT_EQ(refused.error->rfind(kCouldNotConnect, 0), 0u) << *refused.error;
  EXPECT_EQ(refused.error->find('\n'), std::string::npos);

  SilentPort silent;
  const auto quiet = base::runUntilDone(checkRelay(silent.url()), std::chrono::seconds(15));
  EXPECT_EQ(quiet.error, kNothingAnswered);
}

TEST_F(RealRelays, AutomaticChoiceLeavesARefusingRelayForTheOneThatAnswers) {
  relay_e2e::Relay working(dir / "working", relay_e2e::freePort());
  const std::string refusing = "ws://127.0.0.1:" + std::to_string(relay_e2e::freePort()) + "/hub";
  const OfficialTable table = {relayAt("sea", "Seattle", working.url()),
                               relayAt("mex", "Mexico City", refusing)};
  OfficialRelays relays(table);

  testing::TestGround ground, friendGround;
  ground.befriend(friendGround);
  ground.settings["net_hub"] = refusing;
  Net net;
  net.routesStore = [this] {
    return std::make_shared<FilesFsStore>(std::optional<fs::path>(dir / "routes"));
  };
  net.ledgerStore = [this] {
    return std::make_shared<FilesFsStore>(std::optional<fs::path>(dir / "ledger"));
  };
  base::runUntilDone(net.start(ground));
  ASSERT_TRUE(net.started());
  AutoRelay chooser(net, relays);
  const auto moved = base::runUntilDone(chooser.look(), std::chrono::seconds(20));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->code, "sea");
  EXPECT_EQ(net.hubUrl(), working.url());
  ASSERT_FALSE(net.events().empty());
  const std::string said = net.events().front().text;
  EXPECT_EQ(said.rfind("Moved to the relay in Seattle, the fastest from here (", 0), 0u) << said;
  EXPECT_NE(said.find(", Mexico City – ms)"), std::string::npos) << said;
  EXPECT_TRUE(relays.statusOf(table[0])->up);
  EXPECT_FALSE(relays.statusOf(table[1])->up);
  EXPECT_TRUE(
      base::runUntil([&] { return net.hub()->state() == CarrierState::up; }, std::chrono::seconds(20)));

  // Switched off by the user, it looks no more.
  net.choseRelay();
  EXPECT_FALSE(base::runUntilDone(chooser.look()));
  base::runUntilDone(net.shutdown());
}

}  // namespace
}  // namespace net

namespace net {
namespace {

TEST(AddedRelays, TheSharedListIsOneAndEmptyWhileTheServiceKeepsNoSettings) {
  AddedRelays& shared = AddedRelays::instance();
  EXPECT_EQ(&shared, &AddedRelays::instance());
  EXPECT_TRUE(shared.urls().empty());
  shared.remove("wss://relay.example.org/hub");
  EXPECT_TRUE(shared.urls().empty());
  EXPECT_TRUE(shared.statuses().empty());
}

TEST(RelayAddresses, TypedAddressesBecomeOneCanonicalForm) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", ""},
      {"   ", ""},
      {"relay.example.org", "wss://relay.example.org/hub"},
      {"Relay.Example.org:8443", "wss://relay.example.org:8443/hub"},
      {"http://192.168.1.4:7787", "ws://192.168.1.4:7787/hub"},
      {"https://relay.example.org:443/", "wss://relay.example.org/hub"},
      {"wss://relay.example.org:443", "wss://relay.example.org:443/hub"},
      {"wss://relay.example.org/hub///", "wss://relay.example.org/hub"},
      {"wss://relay.example.org/relay", "wss://relay.example.org/relay/hub"},
      {"wss://relay.example.org/HUB", "wss://relay.example.org/HUB/hub"},
      {"wss://relay.example.org/hub?x=1#y", "wss://relay.example.org/hub"},
      {"relay example.org", std::nullopt},
      {"ftp://relay.example.org", std::nullopt},
      {"wss://me@relay.example.org/hub", std::nullopt},
      {"wss://:443", std::nullopt},
      {"zelkomsg://relay?x=1", std::nullopt},
  };
  for (const auto& [text, tidy] : cases)
    EXPECT_EQ(tidyRelayAddress(text), tidy) << text;
  EXPECT_EQ(relayHttpAt("wss://relay.example.org:8443/x/hub", "/usage"),
            "https://relay.example.org:8443/x/usage");
  EXPECT_EQ(relayHttpAt("wss://relay.example.org/other", "/usage"), "https://relay.example.org/usage");
  EXPECT_EQ(relayHttpAt("ws://10.0.0.2:7780/hub", "/peek", {{"u", "https://a.example/?q=1"}}),
            "http://10.0.0.2:7780/peek?u=https%3A%2F%2Fa.example%2F%3Fq%3D1");
  EXPECT_FALSE(relayHttpAt("zelko-relay://0123456789abcdef0123456789abcdef/", "/usage"));
  EXPECT_EQ(relayInUseWords("wss://relay.example.org/hub"), "Your own relay: relay.example.org");
}

TEST_F(RealRelays, SwitchingByHandChecksTheRelayFirst) {
  relay_e2e::Relay working(dir / "working", relay_e2e::freePort());
  testing::TestGround ground, friendGround;
  ground.befriend(friendGround);
  Net net;
  net.routesStore = [this] {
    return std::make_shared<FilesFsStore>(std::optional<fs::path>(dir / "routes"));
  };
  net.ledgerStore = [this] {
    return std::make_shared<FilesFsStore>(std::optional<fs::path>(dir / "ledger"));
  };
  base::runUntilDone(net.start(ground));
  const auto bad = base::runUntilDone(net.useRelay("no such relay"));
  EXPECT_EQ(bad.problem, notARelayAddress());
  const auto declined = base::runUntilDone(
      net.useRelay(working.url(), [](const std::string&) -> base::Task<bool> { co_return false; }));
  EXPECT_TRUE(declined.declined);
  const std::string refusing = "ws://127.0.0.1:" + std::to_string(relay_e2e::freePort()) + "/hub";
  const auto refused = base::runUntilDone(net.useRelay(refusing), std::chrono::seconds(20));
  ASSERT_TRUE(refused.problem);
  EXPECT_EQ(refused.problem->rfind(kCouldNotConnect, 0), 0u);
  EXPECT_EQ(net.hubUrl(), Net::homeHub());
  const auto used = base::runUntilDone(net.useRelay(working.url()), std::chrono::seconds(20));
  EXPECT_FALSE(used.problem) << *used.problem;
  EXPECT_EQ(net.hubUrl(), working.url());
  EXPECT_EQ(ground.settings["net_hub_auto"], "off");
  EXPECT_TRUE(
      base::runUntil([&] { return net.hub()->state() == CarrierState::up; }, std::chrono::seconds(20)));
  base::runUntilDone(net.useRelay(""));
  EXPECT_EQ(ground.settings["net_hub"], "");
  base::runUntilDone(net.shutdown());
}

}  // namespace
}  // namespace net

namespace net {
namespace {

class AddedRelaysTest : public ::testing::Test {
 protected:
  AddedRelays make() {
    return AddedRelays([this] { return stored; }, [this](const std::string& text) { stored = text; },
                       [this](const std::string& address) -> base::Task<RelayCheck> {
                         ++checks;
                         RelayCheck check;
                         if (address.find("down") != std::string::npos) {
                           check.error = kNothingAnswered;
                         } else {
                           check.rtt = std::chrono::microseconds(12'345);
                           check.place = RelayPlace{"Oslo", 59.9, 10.7};
                         }
                         co_return check;
                       },
                       kTable);
  }
  std::string stored;
  int checks = 0;
};

TEST_F(AddedRelaysTest, TheListKeepsOneEntryPerRelayAndItsLimits) {
  stored = R"(["wss://a.example/hub", 5, "a b", "wss://a.example/hub/"])";
  auto relays = make();
  EXPECT_EQ(relays.urls(), std::vector<std::string>{"wss://a.example/hub"});
  EXPECT_EQ(base::runUntilDone(relays.add("a.example")), std::nullopt);
  EXPECT_EQ(checks, 0);
  EXPECT_EQ(base::runUntilDone(relays.add("wss://mex.relay.example/hub")), AddedRelays::ownRelay);
  EXPECT_EQ(base::runUntilDone(relays.add("b.example")), std::nullopt);
  EXPECT_EQ(relays.statuses().at("wss://b.example/hub").ms, 12);
  EXPECT_EQ(base::runUntilDone(relays.add("down.example")), kNothingAnswered);
  EXPECT_EQ(relays.urls().size(), 2u);
  for (int i = 0; i < 18; ++i)
    base::runUntilDone(relays.add("r" + std::to_string(i) + ".example"));
  const int before = checks;
  EXPECT_EQ(base::runUntilDone(relays.add("r99.example")), AddedRelays::full);
  EXPECT_EQ(checks, before);
  relays.remove("wss://b.example/hub");
  EXPECT_EQ(relays.urls().size(), 19u);
  EXPECT_FALSE(relays.statuses().contains("wss://b.example/hub"));
  EXPECT_EQ(AddedRelays::hostOf("ws://h.example:80/hub"), "h.example");
  EXPECT_EQ(AddedRelays::hostOf("ws://h.example:443/hub"), "h.example:443");
  EXPECT_EQ(AddedRelays::hostOf("wss://h.example:443/hub"), "h.example");
}

TEST_F(AddedRelaysTest, ARelayThatStopsAnsweringKeepsItsPlace) {
  stored = R"(["wss://a.example/hub"])";
  auto relays = make();
  base::runUntilDone(relays.refresh());
  EXPECT_TRUE(relays.statuses().at("wss://a.example/hub").up);
  stored = R"(["wss://a.example/hub","wss://down.example/hub"])";
  base::runUntilDone(relays.refresh());
  EXPECT_FALSE(relays.statuses().at("wss://down.example/hub").up);
  ASSERT_EQ(relays.placed().size(), 1u);
  EXPECT_EQ(relays.placed()[0].first.city, "Oslo");
}

}  // namespace
}  // namespace net
