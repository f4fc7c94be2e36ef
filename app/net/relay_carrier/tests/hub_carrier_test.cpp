#include "app/net/relay_carrier/hub_carrier.h"

#include <gtest/gtest.h>

#include <deque>

#include "app/net/account/moves.h"
#include "app/net/relay_carrier/hub_pass.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_crypto.h"
#include "base/main_loop.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

using base::Json;
using base::Millis;

// The relay's end of a link, played by the test.
class FakeLink : public HubLink {
 public:
  void say(const HubMessage& m) override { sent.push_back(m); }
  // Like a WebSocket, a closing link may still deliver what was already on its way.
  base::Task<void> close() override {
    closed = true;
    co_return;
  }
  base::Stream<HubMessage>& said() override { return said_; }
  std::optional<int> closeCode() const override { return code; }
  bool isWebSocket() const override { return true; }

  void relay(const Json& m) { said_.add(m.dump()); }
  void relayBytes(base::Bytes b) { said_.add(std::move(b)); }
  void end(std::optional<int> closeWith = std::nullopt) {
    code = closeWith;
    said_.close();
  }
  // The JSON messages the client sent, in order.
  std::vector<Json> json() const {
    std::vector<Json> out;
    for (const auto& m : sent)
      if (auto* t = std::get_if<std::string>(&m)) out.push_back(Json::parse(*t));
    return out;
  }
  std::vector<base::Bytes> frames() const {
    std::vector<base::Bytes> out;
    for (const auto& m : sent)
      if (auto* b = std::get_if<base::Bytes>(&m)) out.push_back(*b);
    return out;
  }

  std::vector<HubMessage> sent;
  bool closed = false;
  std::optional<int> code;

 private:
  base::Stream<HubMessage> said_;
};

class HubCarrierTest : public ::testing::Test {
 protected:
  HubCarrierTest() : keys_(std::make_shared<KeysSigner>(NetKeys::generate())) {}

  std::unique_ptr<HubCarrier> make(const std::string& url = "wss://Relay.Example:443/hub") {
    return std::make_unique<HubCarrier>(
        keys_, url,
        [this](const std::string&) -> base::Task<std::shared_ptr<HubLink>> {
          ++dials_;
          if (failDials_) throw std::runtime_error("unreachable");
          auto link = std::make_shared<FakeLink>();
          links_.push_back(link);
          co_return link;
        },
        clock_);
  }

  FakeLink& last() { return *links_.back(); }

  // Starts (when needed) and signs in on a fresh link; returns that link.
  FakeLink& signIn(HubCarrier& c, Json answer = {{"ok", true}}) {
    c.start();
    base::drain();
    FakeLink& link = last();
    link.relay({{"hello", base::toHex(challenge_)}, {"v2", true}, {"quiet", true}});
    base::drain();
    link.relay(answer);
    base::drain();
    return link;
  }

  base::FakeClock clock_;
  std::shared_ptr<KeysSigner> keys_;
  std::vector<std::shared_ptr<FakeLink>> links_;
  int dials_ = 0;
  bool failDials_ = false;
  base::Bytes challenge_ = base::Bytes(32, 0x5a);
};

TEST(HubCarrierStatic, HostOf) {
  const std::pair<std::string, std::string> cases[] = {
      {"wss://Relay.Example:443/hub", "relay.example"},
      {"ws://relay.example:8080/hub", "relay.example:8080"},
      {"ws://relay.example:80/hub", "relay.example"},
      {"wss://[::1]:9000/hub", "[::1]:9000"},
      {"zelko-relay://" + std::string(32, 'a') + "/?n=" + std::string(64, 'b'), std::string(64, 'b')},
      {"zelko-relay://" + std::string(32, 'a'), std::string(32, 'a')},
  };
  for (const auto& [address, host] : cases)
    EXPECT_EQ(HubCarrier::hostOf(address), host) << address;
  const base::Bytes statement = HubCarrier::signedV2(std::string(300, 'h'), base::Bytes(32, 1));
  EXPECT_EQ(statement.size(), 13u + 1 + 255 + 32);
  EXPECT_EQ(statement[13], 255);
}

TEST_F(HubCarrierTest, SignsInWithTheHostBoundStatementAndRepeatsStandingRequests) {
  auto c = make();
  HubCarrier::currentDeviceId() = std::string(32, 'd');
  c->watch({"w1", "w2"});
  c->setAwayNow(true);
  c->setPush(Json{{"t", "x"}});
  c->join(std::string(32, 'e'), std::string(64, 'f'));
  c->look(std::string(32, '1'), std::string(64, '2'));
  c->start();
  base::drain();
  EXPECT_EQ(c->state(), CarrierState::connecting);
  FakeLink& link = last();
  link.relay({{"hello", base::toHex(challenge_)}, {"v2", true}});
  base::drain();
  ASSERT_EQ(link.sent.size(), 1u);
  const std::string raw = std::get<std::string>(link.sent[0]);
  EXPECT_EQ(raw.find(R"({"id":)"), 0u);
  const Json in = Json::parse(raw);
  EXPECT_EQ(in["host"], "relay.example");
  EXPECT_EQ(in["v"], 2);
  EXPECT_EQ(in["device"], std::string(32, 'd'));
  EXPECT_EQ(in["stamp"], true);
  EXPECT_FALSE(in.contains("mode"));
  EXPECT_TRUE(NetCrypto::verify(keys_->publicKey(), relay::wire::signedV2("relay.example", challenge_),
                                *base::fromBase64(in["sig"].get<std::string>())));

  link.relay(
      {{"ok", true},
       {"rooms", ""},
       {"now", 2000},
       {"since", 500},
       {"helpers", {"https://a", "http://b", std::string("https://") + std::string(200, 'x'), "https://c"}}});
  base::drain();
  EXPECT_EQ(c->state(), CarrierState::up);
  EXPECT_EQ(c->roomStore(), c->url());
  EXPECT_EQ(c->helpers(), (std::vector<std::string>{"https://a", "https://c"}));
  EXPECT_EQ(c->since(), 500 + c->upAt() - 2000);
  auto out = link.json();
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[1], (Json{{"watch", {"w1", "w2"}}}));
  EXPECT_EQ(out[2], (Json{{"away", true}}));
  EXPECT_EQ(out[3], (Json{{"push", {{"t", "x"}}}}));
  EXPECT_EQ(out[4]["join"], std::string(32, 'e'));
  EXPECT_EQ(out[5]["look"], std::string(32, '1'));
  HubCarrier::currentDeviceId().clear();
}

TEST_F(HubCarrierTest, RefusesRelaysThatOfferOnlyTheOlderSignIn) {
  auto c = make();
  c->start();
  base::drain();
  last().relay({{"hello", base::toHex(challenge_)}});
  base::drain();
  EXPECT_TRUE(last().json().empty());
  EXPECT_EQ(c->state(), CarrierState::down);
  EXPECT_NE(c->problem()->find("older sign-in"), std::string::npos);
}

TEST_F(HubCarrierTest, BacksOffThreeSixTwelveTwentyFourThenThirtySeconds) {
  failDials_ = true;
  auto c = make();
  c->start();
  base::drain();
  EXPECT_EQ(dials_, 1);
  EXPECT_EQ(c->problem(), "The relay server could not be reached");
  for (int delay : {3, 6, 12, 24, 30, 30}) {
    clock_.advance(Millis(delay * 1000 - 1));
    const int before = dials_;
    clock_.advance(Millis(1));
    EXPECT_EQ(dials_, before + 1) << delay;
  }
  // A good sign-in starts the count again.
  failDials_ = false;
  clock_.advance(Millis(30'000));
  FakeLink& link = last();
  link.relay({{"hello", base::toHex(challenge_)}, {"v2", true}});
  base::drain();
  link.relay({{"ok", true}});
  base::drain();
  link.end();
  base::drain();
  EXPECT_EQ(c->problem(), "The connection to the relay server was lost");
  const int before = dials_;
  clock_.advance(Millis(3000));
  EXPECT_EQ(dials_, before + 1);
}

TEST_F(HubCarrierTest, PassVerdicts) {
  struct Case {
    Json answer;
    std::optional<int> retryAfterSeconds;
  };
  const Case cases[] = {
      {{{"ok", false}, {"pass", "busy"}, {"wait", 5}}, 60},
      {{{"ok", false}, {"pass", "busy"}, {"wait", 99999}}, 3600},
      {{{"ok", false}, {"pass", "busy"}}, 600},
      {{{"ok", false}, {"pass", "wrong"}, {"err", "Wrong pass phrase."}}, std::nullopt},
  };
  for (const auto& k : cases) {
    auto c = make();
    signIn(*c, k.answer);
    EXPECT_EQ(c->state(), CarrierState::down);
    const int before = dials_;
    if (k.retryAfterSeconds) {
      clock_.advance(Millis(*k.retryAfterSeconds * 1000 - 1));
      EXPECT_EQ(dials_, before);
      clock_.advance(Millis(1));
      EXPECT_EQ(dials_, before + 1);
      EXPECT_EQ(c->problem(), "This relay asks for a pass phrase.");
    } else {
      clock_.advance(Millis(4'000'000));
      EXPECT_EQ(dials_, before);
      EXPECT_EQ(c->problem(), "Wrong pass phrase.");
      c->redial("the way out changed");  // blocked until a new phrase
      base::drain();
      EXPECT_EQ(dials_, before);
      c->passAgain();
      base::drain();
      EXPECT_EQ(dials_, before + 1);
    }
    c->stop();
  }
}

TEST_F(HubCarrierTest, APassPhraseIsProvedWithoutBeingSent) {
  auto c = make();
  c->passPhrase = [] { return std::optional<std::string>(" open sesame "); };
  c->start();
  base::drain();
  last().relay({{"hello", base::toHex(challenge_)}, {"v2", true}, {"pass", true}, {"salt", "relay1"}});
  ASSERT_TRUE(base::runUntil([&] { return !last().sent.empty(); }, std::chrono::seconds(30)));
  const Json in = last().json()[0];
  const base::Bytes key = HubPass::keyNow(" open sesame ", "relay1");
  EXPECT_EQ(in["pass"], HubPass::proof(key, challenge_, keys_->id()));
}

TEST_F(HubCarrierTest, ARelayAddressMustBeProvedByItsHello) {
  const std::string node(64, 'b');
  auto c = make("zelko-relay://" + std::string(32, 'a') + "/?n=" + node);
  c->start();
  base::drain();
  last().relay({{"hello", base::toHex(challenge_)}, {"v2", true}});
  base::drain();
  EXPECT_TRUE(last().closed);
  EXPECT_EQ(c->problem(), "Another relay answered there, not the one this address names.");
}

TEST_F(HubCarrierTest, PacketsAcknowledgementsAndRefusals) {
  auto c = make();
  Peer peer{std::string(32, 'c'), std::nullopt, std::nullopt, std::nullopt};
  auto offline = c->send(peer, base::Bytes{1});
  base::drain();
  EXPECT_THROW(offline.result(), CarrierError);

  std::vector<std::string> keptHere;
  int noHome = 0;
  c->homesKeptHere = [&](const std::string& id) { keptHere.push_back(id); };
  c->homesNoHome = [&] { ++noHome; };
  FakeLink& link = signIn(*c);
  auto first = c->send(peer, base::Bytes{9, 9});
  auto second = c->sendQuiet(peer, base::Bytes{8});
  auto third = c->send(peer, base::Bytes{7});
  base::drain();
  const auto frames = link.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(base::toHex(frames[0]),
            "01"
            "00000001" +
                std::string(32, 'c') + "0909");
  EXPECT_EQ(frames[1][0], 8);  // the relay said "quiet"
  link.relay({{"ack", 1}, {"here", true}});
  link.relay({{"ack", 2}, {"waiting", true}});
  link.relay({{"nak", 3}, {"err", "home"}});
  base::drain();
  EXPECT_EQ(first.result(), Handed::passed);
  EXPECT_EQ(second.result(), Handed::held);
  EXPECT_EQ(keptHere, std::vector<std::string>{peer.id});
  try {
    third.result();
    FAIL();
  } catch (const CarrierError& e) {
    EXPECT_STREQ(e.what(), "your relay didn't know where you live yet; it has been told, and it goes again");
  }
  EXPECT_EQ(noHome, 1);
  EXPECT_FALSE(c->waiting().contains(peer.id));

  auto unanswered = c->send(peer, base::Bytes{6});
  clock_.advance(HubCarrier::kAnswerWait);
  ASSERT_TRUE(unanswered.isDone());
  EXPECT_THROW(unanswered.result(), CarrierError);

  auto cut = c->send(peer, base::Bytes{5});
  base::drain();
  link.end();
  base::drain();
  try {
    cut.result();
    FAIL();
  } catch (const CarrierError& e) {
    EXPECT_STREQ(e.what(), "the connection was lost");
  }
}

TEST_F(HubCarrierTest, KeepsTheFiveHundredNewestReasons) {
  auto c = make();
  FakeLink& link = signIn(*c);
  std::vector<base::Task<Handed>> sends;
  for (int i = 0; i < 501; ++i) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i);
    sends.push_back(c->send(Peer{id, std::nullopt, std::nullopt, std::nullopt}, base::Bytes{1}));
  }
  base::drain();
  for (int i = 1; i <= 501; ++i)
    link.relay({{"nak", i}, {"err", "full"}});
  base::drain();
  EXPECT_EQ(c->reasonCount(), 500u);
  EXPECT_FALSE(c->reasonFor(std::string(32, '0')));
  EXPECT_EQ(c->reasonFor("000000000000000000000000000001f4"),
            "their relay, or yours, is holding too much for them already");
}

TEST_F(HubCarrierTest, ReaderFramesAndOldLinks) {
  auto c = make();
  FakeLink& link = signIn(*c);
  std::vector<Arrived> arrived;
  base::Subscription sub = c->arrived().listen([&](const Arrived& a) { arrived.push_back(a); });
  base::Bytes kind1(17, 0xab);
  kind1[0] = 1;
  link.relayBytes(kind1);  // no packet bytes: ignored
  kind1.push_back(0x42);
  link.relayBytes(kind1);
  base::Bytes kind7(25, 0x61);
  kind7[0] = 7;
  kind7[17] = 6;
  link.relayBytes(kind7);
  kind7[17] = 7;  // 18 + 7 is not less than 25
  link.relayBytes(kind7);
  base::drain();
  ASSERT_EQ(arrived.size(), 2u);
  EXPECT_EQ(arrived[0].bytes, base::Bytes{0x42});
  EXPECT_EQ(arrived[0].from, base::toHex(base::Bytes(16, 0xab)));
  EXPECT_EQ(arrived[1].device, "aaaaaa");
  EXPECT_EQ(arrived[1].bytes, base::Bytes{0x61});

  c->redial("the way out changed");
  base::drain();
  link.relayBytes(kind1);                   // a packet still arriving on the dropped link is taken
  link.relay({{"dir", "home"}, {"x", 1}});  // but its texts are not
  base::drain();
  EXPECT_EQ(arrived.size(), 3u);
}

TEST_F(HubCarrierTest, DirectoryAnswersGoToHomesOrHandles) {
  auto c = make();
  FakeLink& link = signIn(*c);
  std::vector<Json> homes, handles;
  base::Subscription a = c->homes().listen([&](const Json& m) { homes.push_back(m); });
  base::Subscription b = c->handles().listen([&](const Json& m) { handles.push_back(m); });
  link.relay({{"dir", "err"}, {"about", "home?"}});
  link.relay({{"dir", "err"}, {"about", "name"}});
  link.relay({{"dir", "home"}});
  base::drain();
  EXPECT_EQ(homes.size(), 2u);
  EXPECT_EQ(handles.size(), 1u);
  EXPECT_TRUE(c->sayHandles({{"dir", "name"}}));
}

TEST_F(HubCarrierTest, JoinsWaitForTheSignInAndAskForNewerHistory) {
  auto c = make();
  std::map<std::string, std::int64_t> stored{{std::string(32, '4'), 4000}, {std::string(32, 'a'), 10000}};
  c->joinedAtOf = [&](const std::string& room) -> std::optional<std::int64_t> {
    auto it = stored.find(room);
    return it == stored.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
  };
  c->keepJoinedAt = [&](const std::string& room, std::int64_t at) { stored[room] = at; };
  const std::string token(64, 'f');
  auto early = c->join(std::string(32, '4'), token);
  auto later = c->join(std::string(32, 'a'), token);
  auto negative = c->join(std::string(32, 'b'), token, [] { return std::int64_t{-3}; });
  clock_.advance(Millis(60'000));  // no time limit while offline
  EXPECT_FALSE(early.isDone());
  FakeLink& link = signIn(*c);
  auto out = link.json();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1]["after"], 0);
  EXPECT_EQ(out[2]["after"], 5000);
  EXPECT_EQ(out[3]["after"], 0);
  link.relay({{"room", std::string(32, '4')}, {"ok", true}, {"members", {"m1"}}, {"at", 77000}});
  link.relay({{"room", std::string(32, 'a')}, {"ok", false}, {"err", "full"}});
  base::drain();
  EXPECT_EQ(early.result(), std::vector<std::string>{"m1"});
  EXPECT_THROW(later.result(), CarrierError);
  EXPECT_FALSE(c->joins(std::string(32, 'a')));
  clock_.advance(HubCarrier::joinSettles);
  EXPECT_EQ(stored[std::string(32, '4')], 77000);

  EXPECT_THROW(c->sendRoom(std::string(32, 'a'), base::Bytes{1}), CarrierError);
  c->sendRoom(std::string(32, '4'), base::Bytes{1}, true);
  EXPECT_EQ(link.frames().back()[0], 3);
}

// What an awaiter of the carrier's work hears: the result, or the error it ended with.
template <typename T>
base::Task<std::string> outcomeOf(base::Task<T> task) {
  try {
    co_await task;
    co_return "done";
  } catch (const std::exception& e) {
    co_return std::string("error: ") + e.what();
  }
}

TEST_F(HubCarrierTest, ACarrierGoneWhileOthersWaitEndsEveryWaitWithAnError) {
  auto offline = make();
  auto joinWaitingForSignIn = outcomeOf(offline->join(std::string(32, '4'), std::string(64, 'f')));
  auto linked = make();
  signIn(*linked);
  Peer peer{std::string(32, 'c'), std::nullopt, std::nullopt, std::nullopt};
  auto packet = outcomeOf(linked->send(peer, base::Bytes{1}));
  auto join = outcomeOf(linked->join(std::string(32, '5'), std::string(64, 'f')));
  auto probe = linked->alive(Millis(1000));
  base::drain();
  offline.reset();
  linked.reset();
  // The clock stands still: nothing ends by a time limit here.
  for (auto* task : {&joinWaitingForSignIn, &packet, &join}) {
    ASSERT_TRUE(base::runUntil([&] { return task->isDone(); }, Millis(2000)));
    EXPECT_EQ(task->result().rfind("error: ", 0), 0u) << task->result();
  }
  ASSERT_TRUE(base::runUntil([&] { return probe.isDone(); }, Millis(2000)));
  EXPECT_FALSE(probe.result());
}

TEST_F(HubCarrierTest, SettlingThroughTheMarkRoom) {
  auto c = make();
  FakeLink& link = signIn(*c);
  const std::string room(32, '7'), token(64, '8');
  std::optional<std::int64_t> settledAt;
  c->join(
      room, token, [] { return std::int64_t{0}; }, std::nullopt, [&](std::int64_t at) { settledAt = at; });
  base::drain();
  link.relay({{"room", room}, {"ok", true}, {"at", 1234}});
  base::drain();
  const HubMark mark = HubCarrier::markOf(room, token, std::nullopt);
  auto out = link.json();
  EXPECT_EQ(out.back()["join"], mark.room);
  EXPECT_EQ(out.back()["token"], mark.token);

  // Nothing kept in the mark yet: after two seconds this device writes one and asks again.
  clock_.advance(HubCarrier::markWait);
  const auto frames = link.frames();
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(base::toHex(frames.back()), "03" + mark.room + "01");
  EXPECT_EQ(link.json().back()["join"], mark.room);

  // The mark's replay comes after the room's own history: now the room is settled.
  base::Bytes replay = *base::fromHex("02" + mark.room + std::string(32, 'c') + "01");
  link.relayBytes(replay);
  base::drain();
  EXPECT_EQ(settledAt, 1234);
  EXPECT_EQ(link.json().back(), (Json{{"leave", mark.room}}));

  const HubMark owned = HubCarrier::markOf(room, token, std::string(66, '0').replace(0, 2, "02"));
  EXPECT_EQ(owned.base, mark.room);
  EXPECT_NE(owned.room, mark.room);
}

TEST_F(HubCarrierTest, ALinkReplacedByTheRelayTellsEveryRoom) {
  auto c = make();
  FakeLink& link = signIn(*c);
  c->join(std::string(32, '1'), std::string(64, '2'));
  std::vector<RoomEvent> events;
  base::Subscription sub = c->roomEvents().listen([&](const RoomEvent& e) { events.push_back(e); });
  base::drain();
  link.end(4409);
  base::drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].lost);
  EXPECT_TRUE(events[0].replaced);
  EXPECT_TRUE(c->joins(std::string(32, '1')));
}

TEST_F(HubCarrierTest, ModesAwayAndPush) {
  auto c = make();
  FakeLink& link = signIn(*c);
  auto said = [&] {
    auto out = link.json();
    link.sent.clear();
    return out;
  };
  said();
  c->setMode("sleeping");
  EXPECT_TRUE(said().empty());
  c->setMode("away");
  EXPECT_EQ(said(), (std::vector<Json>{{{"mode", "online"}}, {{"away", true}}}));
  c->setMode("busy");
  EXPECT_EQ(said(), (std::vector<Json>{{{"mode", "busy"}}, {{"away", false}}}));
  c->setMode("invisible");
  EXPECT_EQ(said(), (std::vector<Json>{{{"mode", "invisible"}}}));
  c->setMode("away");
  said();
  c->setAwayNow(true);
  EXPECT_TRUE(said().empty());
  c->setPush(std::nullopt);
  EXPECT_TRUE(said().empty());
  c->setPush(Json{{"p", 1}});
  c->setPush(std::nullopt);
  EXPECT_EQ(said(), (std::vector<Json>{{{"push", {{"p", 1}}}}, {{"push", nullptr}}}));
  c->watch({"x"});
  c->watch({"x"});
  EXPECT_EQ(said(), (std::vector<Json>{{{"watch", {"x"}}}}));
}

TEST_F(HubCarrierTest, PresenceReports) {
  auto c = make();
  FakeLink& link = signIn(*c);
  link.relay({{"away", "a"}, {"is", true}, {"at", 5}});
  link.relay({{"here", {"a", "b"}}, {"busy", {"b"}}, {"seen", {{"c", 42.9}}}});
  link.relay({{"went", "b"}});
  link.relay({{"here", {"x", 3}}});  // items that are not texts: not used
  base::drain();
  EXPECT_EQ(c->here(), (std::set<std::string>{"a"}));
  EXPECT_TRUE(c->away().empty());
  EXPECT_TRUE(c->busy().empty());
  EXPECT_EQ(c->lastSeen("c"), 42);
  EXPECT_EQ(c->lastSeen("b"), clock_.epochMs());
  EXPECT_EQ(c->presenceTick(), 3);
  link.end();
  base::drain();
  EXPECT_TRUE(c->here().empty());
  EXPECT_EQ(c->presenceTick(), 4);
}

TEST_F(HubCarrierTest, StopWhileDiallingClosesTheLateLink) {
  base::Completer<std::shared_ptr<HubLink>> pendingDial;
  auto late = std::make_shared<FakeLink>();
  HubCarrier c(
      keys_, "wss://r.example/hub", [&](const std::string&) { return pendingDial.task(); }, clock_);
  c.start();
  base::drain();
  c.stop();
  pendingDial.complete(late);
  base::drain();
  EXPECT_TRUE(late->closed);
  EXPECT_EQ(c.state(), CarrierState::off);
}

}  // namespace
}  // namespace net
