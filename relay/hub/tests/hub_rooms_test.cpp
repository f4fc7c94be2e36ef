#include "relay/hub/hub_crypto.h"
#include "relay/hub/tests/hub_fixture.h"
#include "relay/sha1/sha1.h"

namespace relay::testing {
namespace {

using HubRoomsTest = HubFixture;

const std::string kRoom(32, 'a');
const std::string kToken(64, 'b');

base::Json joinOf(const std::string& room, const std::string& token) {
  return {{"join", room}, {"token", token}};
}

std::vector<base::Json> withKey(const FakeSocket& socket, const char* key) {
  std::vector<base::Json> out;
  for (const auto& m : socket.texts())
    if (m.contains(key)) out.push_back(m);
  return out;
}

TEST_F(HubRoomsTest, JoinFramesHistoryAndLeave) {
  makeHub();
  TestKey alice, bob, carol;
  auto a = signIn(alice);
  a->say(joinOf(kRoom, kToken));
  auto joined = a->lastText();
  EXPECT_EQ(joined["ok"], true);
  EXPECT_EQ(joined["members"], base::Json::array());
  EXPECT_EQ(joined["at"], clock_.now());
  EXPECT_FALSE(joined.contains("ro"));

  a->sayBytes(roomFrame(3, kRoom, "kept1"));
  a->sayBytes(roomFrame(2, kRoom, "passing"));
  a->sayBytes(roomFrame(4, kRoom, "small"));

  auto b = signIn(bob);
  b->say(joinOf(kRoom, kToken));
  EXPECT_EQ(b->lastText()["members"], base::Json::array({alice.id()}));
  const auto history = b->frames();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0][0], 2);
  EXPECT_EQ(base::toHex(base::ByteView(history[0]).subspan(17, 16)), alice.id());
  EXPECT_EQ(base::textOf(base::ByteView(history[0]).subspan(33)), "kept1");
  EXPECT_EQ(history[1][0], 4);
  EXPECT_EQ(withKey(*a, "came").back(), (base::Json{{"room", kRoom}, {"came", bob.id()}}));

  b->sayBytes(roomFrame(2, kRoom, "hi"));
  EXPECT_EQ(base::textOf(base::ByteView(a->frames().back()).subspan(33)), "hi");
  EXPECT_EQ(b->frames().size(), 2u);

  // A wrong token, the other kind of room under the same name, malformed names.
  auto c = signIn(carol);
  c->say(joinOf(kRoom, std::string(64, 'c')));
  EXPECT_EQ(c->lastText()["err"], "refused");
  c->say(joinOf("short", kToken));
  EXPECT_EQ(c->lastText()["err"], "bad room");
  c->say(base::Json{{"join", kRoom}, {"token", kToken}, {"ro", {{"base", "x"}}}});
  EXPECT_EQ(c->lastText()["err"], "bad anchor");

  b->say(base::Json{{"leave", kRoom}});
  EXPECT_EQ(withKey(*a, "went").back(), (base::Json{{"room", kRoom}, {"went", bob.id()}}));
  a->drop();
  clock_.runPosted();
  EXPECT_EQ(hub_->roomCount(), 0u);
  EXPECT_EQ(hub_->keptBytes(), 2 * 33 + 5 + 5);
  EXPECT_EQ(hub_->keptByRoom().find(kRoom) ? *hub_->keptByRoom().find(kRoom) : 0, hub_->keptBytes());
}

TEST_F(HubRoomsTest, SixtyFifthIdIsRefusedButMoreConnectionsOfAMemberJoin) {
  makeHub();
  std::vector<TestKey> keys(65);
  std::vector<std::shared_ptr<FakeSocket>> sockets;
  for (int i = 0; i < 64; ++i) {
    sockets.push_back(signIn(keys[i]));
    sockets.back()->say(joinOf(kRoom, kToken));
  }
  auto extra = signIn(keys[64]);
  extra->say(joinOf(kRoom, kToken));
  EXPECT_EQ(extra->lastText()["err"], "full");
  auto second = signIn(keys[0], {{"device", "second"}});
  const std::size_t cameBefore = withKey(*sockets[1], "came").size();
  second->say(joinOf(kRoom, kToken));
  EXPECT_EQ(second->lastText()["ok"], true);
  EXPECT_EQ(withKey(*sockets[1], "came").size(), cameBefore);
}

TEST_F(HubRoomsTest, HistoryForAJoinerIsCappedUnlessAfterIsGiven) {
  std::deque<HeldPtr> frames;
  const std::int64_t now = 10 * Hub::kAgeMs;
  for (int i = 0; i < 400; ++i) {
    auto item = std::make_shared<HeldItem>();
    item->at = now - Hub::kAgeMs + i;  // the first one is exactly 30 days old
    frames.push_back(item);
  }
  EXPECT_EQ(Hub::keptFor(frames, now, std::nullopt).size(), 300u);
  EXPECT_EQ(Hub::keptFor(frames, now, std::nullopt).front()->at, now - Hub::kAgeMs + 100);
  EXPECT_EQ(Hub::keptFor(frames, now, 0).size(), 399u);
  EXPECT_EQ(Hub::keptFor(frames, now, now - Hub::kAgeMs + 349).size(), 50u);
}

TEST_F(HubRoomsTest, ReadOnlyRoomsLetOnlyWritersWrite) {
  makeHub();
  TestKey owner, reader, admin;
  const base::Bytes base(16, 7);
  const std::string name = Hub::anchoredName(base, owner.publicKey());
  const base::Json ro = {{"base", base::toHex(base)}, {"owner", owner.keyHex()}};
  auto o = signIn(owner);
  o->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  EXPECT_EQ(o->lastText()["ro"], "writer");
  auto r = signIn(reader);
  r->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  EXPECT_EQ(r->lastText()["ro"], "reader");

  r->sayBytes(roomFrame(3, name, "nope"));
  EXPECT_EQ(r->lastText(), (base::Json{{"room", name}, {"ro", "refused"}}));
  EXPECT_EQ(hub_->keptBytes(), 0);
  r->sayBytes(roomFrame(2, name, "to writers"));
  EXPECT_EQ(o->frames().size(), 1u);
  o->sayBytes(roomFrame(3, name, "from owner"));
  EXPECT_EQ(r->frames().size(), 1u);

  // An unversioned grant adds an admin.
  auto a = signIn(admin);
  base::Json withGrant = ro;
  withGrant["g"] = {{admin.id(), admin.signHex(wire::adminGrantMessage(owner.keyHex(), admin.id()))}};
  a->say(base::Json{{"join", name}, {"token", kToken}, {"ro", withGrant}});
  EXPECT_EQ(a->lastText()["ro"], "reader");  // signed by the admin, not the owner
  withGrant["g"] = {{admin.id(), owner.signHex(wire::adminGrantMessage(owner.keyHex(), admin.id()))}};
  a->say(base::Json{{"join", name}, {"token", kToken}, {"ro", withGrant}});
  EXPECT_EQ(a->lastText()["ro"], "writer");

  // The same name as a plain room is refused on a connection that holds the owned one.
  o->say(joinOf(name, kToken));
  EXPECT_EQ(o->lastText()["err"], "refused");
}

TEST_F(HubRoomsTest, AdminsOnlyRoomsTakeSignedGrantSetsAndPutOutWhoIsDropped) {
  makeHub();
  TestKey owner, admin, stranger;
  const base::Bytes base(16, 9);
  const std::string name = Hub::adminsOnlyName(base, owner.publicKey());
  const std::string grant = owner.signHex(wire::adminGrantMessage(owner.keyHex(), admin.id()));
  auto setOf = [&](std::int64_t version, const base::Json& grants) {
    base::Json m = {{"gv", version}, {"g", grants}};
    m["gs"] = owner.signHex(Hub::grantsMessage(owner.keyHex(), version, grants));
    return m;
  };
  base::Json ro = setOf(2, {{admin.id(), grant}});
  ro["base"] = base::toHex(base);
  ro["owner"] = owner.keyHex();
  ro["only"] = true;

  auto s = signIn(stranger);
  s->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  EXPECT_EQ(s->lastText()["err"], "admins only");
  EXPECT_EQ(hub_->roomCount(), 0u);

  auto o = signIn(owner);
  o->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  auto a = signIn(admin);
  a->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  EXPECT_EQ(a->lastText()["ro"], "writer");

  // An older or equal version changes nothing; a newer set without the admin puts it out.
  base::Json stale = setOf(2, base::Json::object());
  stale["anchor"] = name;
  o->say(stale);
  EXPECT_TRUE(withKey(*a, "out").empty());
  base::Json newer = setOf(3, base::Json::object());
  newer["anchor"] = name;
  o->say(newer);
  EXPECT_EQ(withKey(*a, "out").back(), (base::Json{{"room", name}, {"out", "admins only"}}));
  EXPECT_EQ(withKey(*o, "went").back(), (base::Json{{"room", name}, {"went", admin.id()}}));

  // Once a signed set is in force, unversioned grants add nobody; 201 entries refuse a set as a whole.
  base::Json unversioned = {{"anchor", name}, {"g", {{admin.id(), grant}}}};
  o->say(unversioned);
  a->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  EXPECT_EQ(a->lastText()["err"], "admins only");
  base::Json many = base::Json::object();
  many[admin.id()] = grant;
  for (int i = 0; i < 200; ++i) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i);
    many[id] = std::string(128, '0');
  }
  base::Json big = setOf(9, many);
  big["anchor"] = name;
  o->say(big);
  a->say(base::Json{{"join", name}, {"token", kToken}, {"ro", ro}});
  EXPECT_EQ(a->lastText()["err"], "admins only");
}

TEST_F(HubRoomsTest, LookersSeeMembersOfRoomsWhoseTokenTheyKnow) {
  makeHub();
  TestKey alice, looker;
  auto l = signIn(looker);
  l->say(base::Json{{"look", kRoom}, {"token", kToken}});
  EXPECT_EQ(l->lastText(), (base::Json{{"room", kRoom}, {"look", base::Json::array()}}));
  auto a = signIn(alice);
  a->say(joinOf(kRoom, kToken));
  EXPECT_EQ(l->lastText(), (base::Json{{"room", kRoom}, {"look", {alice.id()}}}));
  a->say(base::Json{{"leave", kRoom}});
  EXPECT_EQ(l->lastText(), (base::Json{{"room", kRoom}, {"look", base::Json::array()}}));
  l->say(base::Json{{"unlook", kRoom}});
  const std::size_t before = l->texts().size();
  a->say(joinOf(kRoom, kToken));
  EXPECT_EQ(l->texts().size(), before);
}

TEST_F(HubRoomsTest, PresenceNoticesForWatchers) {
  makeHub();
  TestKey watcher, friendKey;
  auto w = signIn(watcher);
  w->say(base::Json{{"watch", {friendKey.id(), "junk"}}});
  EXPECT_EQ(w->lastText(), (base::Json{{"here", base::Json::array()},
                                       {"away", base::Json::array()},
                                       {"busy", base::Json::array()},
                                       {"seen", base::Json::object()}}));
  auto f = signIn(friendKey, {{"mode", "busy"}});
  auto texts = w->texts();
  EXPECT_EQ(texts[texts.size() - 2], (base::Json{{"came", friendKey.id()}}));
  EXPECT_EQ(texts.back(), (base::Json{{"busy", friendKey.id()}, {"is", true}}));

  f->say(base::Json{{"away", true}});
  EXPECT_EQ(w->lastText(), (base::Json{{"away", friendKey.id()}, {"is", true}, {"at", clock_.now()}}));
  auto f2 = signIn(friendKey, {{"device", "two"}});
  EXPECT_EQ(w->lastText(), (base::Json{{"away", friendKey.id()}, {"is", false}, {"at", clock_.now()}}));

  f->say(base::Json{{"mode", "invisible"}});
  EXPECT_EQ(w->lastText(), (base::Json{{"went", friendKey.id()}, {"at", clock_.now()}}));
  w->say(base::Json{{"watch", {friendKey.id()}}});
  EXPECT_EQ(w->lastText()["seen"][friendKey.id()], clock_.now());
  // Invisible ids leave without telling anyone.
  const std::size_t before = w->texts().size();
  f->drop();
  f2->drop();
  clock_.runPosted();
  EXPECT_EQ(w->texts().size(), before);

  auto again = signIn(friendKey);
  EXPECT_EQ(w->lastText(), (base::Json{{"came", friendKey.id()}}));
  clock_.advance(5);
  again->drop();
  clock_.runPosted();
  EXPECT_EQ(w->lastText(), (base::Json{{"went", friendKey.id()}, {"at", clock_.now()}}));
}

TEST_F(HubRoomsTest, WatchListsAreCappedAtFiveHundred) {
  makeHub();
  TestKey watcher;
  auto w = signIn(watcher);
  base::Json ids = base::Json::array();
  for (int i = 0; i < 600; ++i) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i);
    ids.push_back(id);
  }
  TestKey late;
  auto l = signIn(late);
  w->say(base::Json{{"watch", ids}});
  w->say(base::Json{{"watch", {late.id()}}});
  EXPECT_EQ(w->lastText()["here"], base::Json::array({late.id()}));
  // Not watched: nobody tells this connection about the late id.
  l->drop();
  clock_.runPosted();
  EXPECT_FALSE(w->lastText().contains("went"));
}

TEST_F(HubRoomsTest, JoinAnswersCarryTurnCredentialsOnlyWhenTheHubHasThem) {
  makeHub();
  TestKey alice;
  auto a = signIn(alice);
  a->say(joinOf(kRoom, kToken));
  EXPECT_EQ(a->lastText()["ok"], true);
  EXPECT_FALSE(a->lastText().contains("ice"));

  HubConfig config;
  config.turn.secret = "shared with the TURN servers";
  config.turn.urls = {"turn:turn.example.org:3478", "turns:turn.example.org:5349"};
  makeHub(config);
  clock_.advance(250);  // inside the same second as the next join
  auto b = signIn(alice);
  b->say(joinOf(kRoom, kToken));
  const auto first = b->lastText();
  ASSERT_TRUE(first.contains("ice")) << first.dump();
  const std::string username = std::to_string(clock_.now() / 1000 + 86'400) + ":" + alice.id().substr(0, 16);
  EXPECT_EQ(first["ice"]["urls"], base::Json(config.turn.urls));
  EXPECT_EQ(first["ice"]["username"], username);
  EXPECT_EQ(first["ice"]["credential"],
            base::toBase64(hmacSha1(base::bytesOf(config.turn.secret), base::bytesOf(username))));
  EXPECT_EQ(first["at"], clock_.now());

  b->say(base::Json{{"leave", kRoom}});
  clock_.advance(500);
  b->say(joinOf(kRoom, kToken));
  EXPECT_EQ(b->lastText()["ice"], first["ice"]);
}

}  // namespace
}  // namespace relay::testing
