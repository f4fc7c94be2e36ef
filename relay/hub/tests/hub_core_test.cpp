#include "relay/hub/tests/hub_fixture.h"

namespace relay::testing {
namespace {

// A federation that is on, with a home link and guests, recording what the hub hands it.
class FakeFederation : public HubFederation {
 public:
  void bind(HubHooks h) override { hooks = std::move(h); }
  bool off() const override { return false; }
  std::int64_t queuedBytes() const override { return queued; }
  std::optional<std::int64_t> homeLinkNumber() override { return homeLink; }
  bool roomsAway() override { return homeLink.has_value(); }
  void roomTo(std::int64_t serial, const std::string& id, const std::string&, const HubMessage& payload,
              std::int64_t link) override {
    forwarded.push_back({serial, id, payload, link});
  }
  void roomBackTo(std::int64_t link, std::int64_t guest, const HubMessage& message) override {
    back.push_back({guest, link, message});
  }
  bool guestLinkOpen(std::int64_t) override { return true; }
  bool pass(const std::string& to, const std::string&, base::ByteView, PassAnswer answer,
            const std::string& origin) override {
    if (!takesPackets) return false;
    passed.push_back(to + "@" + origin);
    answers.push_back(std::move(answer));
    return true;
  }
  bool takesDir(const base::Json& m) override { return m["dir"] == "home"; }
  void said(const std::string& id, const base::Json&, std::function<void(const base::OrderedJson&)> say,
            const std::string&) override {
    say(base::OrderedJson{{"home", id}});
  }

  struct Item {
    std::int64_t serial;
    std::string id;
    HubMessage payload;
    std::int64_t link;
  };
  struct Back {
    std::int64_t guest, link;
    HubMessage message;
  };
  HubHooks hooks;
  bool takesPackets = false;
  std::vector<std::string> passed;
  std::vector<PassAnswer> answers;
  std::int64_t queued = 0;
  std::optional<std::int64_t> homeLink;
  std::vector<Item> forwarded;
  std::vector<Back> back;
};

class HubCoreTest : public HubFixture {
 protected:
  Hub& makeFedHub(HubConfig config = {}) {
    hub_ = std::make_unique<Hub>(std::move(config), fed_, clock_, worker_);
    hub_->start();
    return *hub_;
  }
  FakeFederation fed_;
};

TEST_F(HubCoreTest, PlacesHelpersAndNames) {
  const struct {
    const char* in;
    const char* out;
  } places[] = {{"::ffff:192.0.2.7", "192.0.2.7"},
                {"2001:db8:12:34::1", "2001:db8:12::/48"},
                {"198.51.100.3", "198.51.100.3"},
                {"no address", "no address"},
                {"p2p:node", "p2p:node"}};
  for (const auto& c : places)
    EXPECT_EQ(Hub::placeOf(c.in), c.out) << c.in;

  EXPECT_EQ(Hub::linkHelpers({"http://a.example", "https://", " https://one.example ", "https://two.example",
                              "https://three.example", "https://four.example", "https://five.example"}),
            (std::vector<std::string>{"https://one.example", "https://two.example", "https://three.example",
                                      "https://four.example"}));
  EXPECT_TRUE(Hub::linkHelpers({"ftp://x", "https://"}).empty());
  EXPECT_EQ(Hub::hubNames({" Relay.Example:443 ", "b.example:80", "c.example:8443", "a/b", "a b", "",
                           std::string(201, 'x')}),
            (std::set<std::string>{"relay.example", "b.example", "c.example:8443"}));
}

TEST_F(HubCoreTest, StopWritesTheCleanMarkOnlyWithNothingQueuedForOtherRelays) {
  HubConfig config;
  config.folder = folder();
  config.storeHeld = true;
  for (const std::int64_t queued : {std::int64_t{0}, std::int64_t{10}}) {
    fed_.queued = queued;
    makeFedHub(config);
    TestKey key;
    auto socket = signIn(key);
    hub_->stop();
    EXPECT_EQ(socket->closeCode, 1001);
    EXPECT_EQ(std::filesystem::exists(folder() / "held" / "clean.json"), queued == 0) << queued;
    hub_.reset();
    std::filesystem::remove(folder() / "held" / "clean.json");
  }
}

TEST_F(HubCoreTest, RoomTrafficGoesHomeAndTheHomeCheckClosesEndsThatNoLongerFit) {
  fed_.homeLink = 3;
  makeFedHub();
  TestKey key;
  auto socket = signIn(key, {{"mode", "busy"}});
  ASSERT_EQ(fed_.forwarded.size(), 1u);  // the presence declaration
  const auto presence = base::Json::parse(std::get<std::string>(fed_.forwarded[0].payload));
  EXPECT_EQ(presence["present"], true);
  EXPECT_EQ(presence["mode"], "busy");
  EXPECT_EQ(fed_.forwarded[0].serial, 1);
  EXPECT_EQ(fed_.forwarded[0].link, 3);

  socket->say(base::Json{{"join", std::string(32, 'a')}, {"token", std::string(64, 'b')}});
  socket->say(base::Json{{"watch", base::Json::array()}});
  socket->sayBytes(roomFrame(2, std::string(32, 'a'), "x"));
  EXPECT_EQ(fed_.forwarded.size(), 4u);
  EXPECT_EQ(socket->texts().size(), 2u);  // answered by the home relay, not here

  fed_.hooks.roomBack(1, std::string("{\"room\":\"back\"}"));
  EXPECT_EQ(socket->lastText()["room"], "back");

  clock_.advance(30'000);
  EXPECT_TRUE(socket->isOpen());
  fed_.homeLink.reset();
  clock_.advance(30'000);
  EXPECT_EQ(socket->closeCode, 4012);
  EXPECT_EQ(socket->closeReason, "rooms moved");
}

TEST_F(HubCoreTest, GuestsTakePartInRoomsAndLeaveWithTheirLink) {
  makeFedHub();
  TestKey local, guestKey;
  const std::string room(32, 'a'), token(64, 'b');
  auto l = signIn(local);
  l->say(base::Json{{"join", room}, {"token", token}});
  l->say(base::Json{{"watch", {guestKey.id()}}});

  fed_.hooks.guestSaid(7, 1, guestKey.id(), "desk", std::string(base::Json{{"present", true}}.dump()));
  EXPECT_EQ(l->lastText(), (base::Json{{"came", guestKey.id()}}));
  fed_.hooks.guestSaid(7, 1, guestKey.id(), "desk",
                       std::string(base::Json{{"join", room}, {"token", token}}.dump()));
  ASSERT_FALSE(fed_.back.empty());
  EXPECT_EQ(base::Json::parse(std::get<std::string>(fed_.back.back().message))["ok"], true);

  fed_.hooks.guestSaid(7, 1, guestKey.id(), "desk", roomFrame(2, room, "from afar"));
  EXPECT_EQ(base::textOf(base::ByteView(l->frames().back()).subspan(33)), "from afar");
  const std::size_t frames = l->frames().size();
  fed_.hooks.guestSaid(7, 1, guestKey.id(), "desk", direct(1, local.id(), "direct"));
  TestKey impostor;
  fed_.hooks.guestSaid(7, 1, impostor.id(), "desk", roomFrame(2, room, "not the guest"));
  EXPECT_EQ(l->frames().size(), frames);

  fed_.hooks.guestsGone(7);
  const auto texts = l->texts();
  EXPECT_EQ(texts[texts.size() - 2], (base::Json{{"room", room}, {"went", guestKey.id()}}));
  EXPECT_EQ(texts.back()["went"], guestKey.id());
}

TEST_F(HubCoreTest, PacketsForAccountsElsewhereAreAnsweredWhenFederationAnswers) {
  fed_.takesPackets = true;
  makeFedHub();
  TestKey me, far;
  auto socket = signIn(me, {{"device", "phone"}});
  socket->sayBytes(direct(1, far.id(), "a"));
  socket->sayBytes(direct(2, far.id(), "b"));
  socket->sayBytes(direct(3, far.id(), "c"));
  socket->sayBytes(direct(4, me.id(), "to myself"));  // kept here, never offered to other relays
  ASSERT_EQ(fed_.passed.size(), 3u);
  EXPECT_EQ(fed_.passed[0], far.id() + "@198.51.100.3");
  EXPECT_EQ(socket->lastText(), (base::Json{{"ack", 4}, {"here", false}}));
  fed_.answers[0](true, std::nullopt);
  EXPECT_EQ(socket->lastText(), (base::Json{{"ack", 1}, {"here", true}, {"fed", true}}));
  fed_.answers[1](std::nullopt, std::nullopt);
  EXPECT_EQ(socket->lastText(), (base::Json{{"ack", 2}, {"here", false}, {"fed", true}, {"waiting", true}}));
  fed_.answers[2](std::nullopt, std::string("busy"));
  EXPECT_EQ(socket->lastText(), (base::Json{{"nak", 3}, {"err", "busy"}}));

  socket->say(base::Json{{"dir", "home"}});
  EXPECT_EQ(socket->lastText(), (base::Json{{"home", me.id()}}));
  socket->say(base::Json{{"dir", "home?"}});
  EXPECT_EQ(socket->lastText(), (base::Json{{"dir", "home?"}, {"a", ""}, {"none", true}}));
}

TEST_F(HubCoreTest, TheSweepTickDropsOldMessagesEveryTenMinutes) {
  makeHub();
  TestKey alice, bob;
  auto a = signIn(alice);
  a->sayBytes(direct(1, bob.id(), "old"));
  clock_.advance(Hub::kAgeMs + 600'000);
  EXPECT_EQ(hub_->heldCount(bob.id()), 0u);
  EXPECT_EQ(hub_->heldBytes(), 0);
}

}  // namespace
}  // namespace relay::testing
