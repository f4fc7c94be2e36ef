#include <fstream>

#include "relay/hub/tests/hub_fixture.h"

namespace relay::testing {
namespace {

using HubSignInTest = HubFixture;

TEST_F(HubSignInTest, ChallengeThenAFirstStatementHelloSignsIn) {
  HubConfig config;
  config.names = {"Relay.Example:443"};
  config.place = base::OrderedJson{{"city", "Bern"}, {"lat", 46.9}, {"lon", 7.4}};
  makeHub(config);
  auto socket = connect();
  std::string order;
  const auto challenge = base::OrderedJson::parse(std::get<std::string>(socket->sent.front()));
  for (const auto& item : challenge.items())
    order += item.key() + ",";
  EXPECT_EQ(order, "hello,peek,react,adm,quiet,v2,hosted,place,");
  EXPECT_EQ(hub_->challenges(), 1u);

  TestKey key;
  socket->say(helloV1(*socket, key));
  const auto answer = socket->lastText();
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["held"], 0);
  EXPECT_EQ(answer["now"], clock_.now());
  EXPECT_EQ(answer["since"], clock_.now());
  EXPECT_FALSE(answer.contains("helpers"));
  EXPECT_EQ(hub_->connected(), 1);
  EXPECT_EQ(hub_->challenges(), 0u);
  EXPECT_TRUE(hub_->isHere(key.id()));
}

TEST_F(HubSignInTest, RefusedHellosGetTheirAnswerAndCloseCode) {
  HubConfig config;
  config.names = {"relay.example"};
  makeHub(config);
  TestKey key, other;
  const struct {
    const char* what;
    std::function<void(FakeSocket&)> speak;
    std::string err;
    int code;
  } cases[] = {
      {"binary before sign-in",
       [&](FakeSocket& s) {
         s.sayBytes(base::Bytes{1, 2, 3});
       },
       "bad hello", 4400},
      {"not JSON", [&](FakeSocket& s) { s.say(std::string("{nope")); }, "bad hello", 4400},
      {"upper-case id",
       [&](FakeSocket& s) {
         auto hello = helloV1(s, key);
         std::string id = hello["id"];
         for (auto& c : id)
           c = static_cast<char>(std::toupper(c));
         hello["id"] = id;
         s.say(hello);
       },
       "bad hello", 4400},
      {"id of another key",
       [&](FakeSocket& s) {
         auto hello = helloV1(s, key);
         hello["id"] = other.id();
         s.say(hello);
       },
       "bad hello", 4400},
      {"signature by another key",
       [&](FakeSocket& s) {
         auto hello = helloV1(s, key);
         hello["sig"] = other.signBase64(wire::signedV1(challengeOf(s)));
         s.say(hello);
       },
       "bad hello", 4400},
      {"v2 for a host not ours", [&](FakeSocket& s) { s.say(helloV2(s, key, "elsewhere.example")); },
       "This relay isn't reached as elsewhere.example.", 4400},
      {"v2 with a host that is no text",
       [&](FakeSocket& s) {
         auto hello = helloV2(s, key, "x");
         hello["host"] = 5;
         s.say(hello);
       },
       "This relay isn't reached as that.", 4400},
  };
  for (const auto& c : cases) {
    auto socket = connect();
    c.speak(*socket);
    clock_.runPosted();
    EXPECT_EQ(socket->lastText()["ok"], false) << c.what;
    EXPECT_EQ(socket->lastText()["err"], c.err) << c.what;
    EXPECT_EQ(socket->closeCode, c.code) << c.what;
  }
  EXPECT_EQ(hub_->connected(), 0);
  EXPECT_EQ(hub_->sockets(), 0);

  // Capitals in the host match a lower-case name.
  auto socket = connect();
  socket->say(helloV2(*socket, key, "RELAY.Example"));
  EXPECT_EQ(socket->lastText()["ok"], true);
}

TEST_F(HubSignInTest, SilentSocketsAreClosedAfterTenSecondsAndTheTwoHundredthIsTheLast) {
  makeHub();
  auto quiet = connect();
  clock_.advance(9'999);
  EXPECT_TRUE(quiet->isOpen());
  clock_.advance(1);
  EXPECT_EQ(quiet->closeCode, 4401);
  EXPECT_EQ(quiet->closeReason, "no hello");
  EXPECT_EQ(hub_->challenges(), 0u);
  EXPECT_EQ(hub_->sockets(), 0);

  // Two hundred signed-in ends fill the hub: the next socket is refused, whatever its place.
  std::vector<TestKey> keys(200);
  std::vector<std::shared_ptr<FakeSocket>> many;
  for (auto& key : keys)
    many.push_back(signIn(key));
  EXPECT_FALSE(hub_->acceptsMore("203.0.113.9"));
  auto extra = connect("203.0.113.9");
  EXPECT_EQ(extra->closeCode, 4503);
  EXPECT_EQ(extra->closeReason, "full");
  clock_.runPosted();
  EXPECT_EQ(hub_->sockets(), 200);
}

TEST_F(HubSignInTest, APlaceHasTenSocketsThatHaveNotSignedInAndSigningInFreesItsSlot) {
  makeHub();
  std::vector<std::shared_ptr<FakeSocket>> quiet;
  for (int i = 0; i < Hub::kMostWaitingPerPlace; ++i)
    quiet.push_back(connect("10.0.0.1"));
  EXPECT_FALSE(hub_->acceptsMore("10.0.0.1"));
  EXPECT_TRUE(hub_->acceptsMore("10.0.0.2"));
  // Upgrades the door has begun count too, until they reach the hub.
  hub_->upgradeBegun("10.0.0.2");
  for (int i = 1; i < Hub::kMostWaitingPerPlace; ++i)
    connect("10.0.0.2");
  EXPECT_FALSE(hub_->acceptsMore("10.0.0.2"));
  hub_->upgradeEnded("10.0.0.2");
  EXPECT_TRUE(hub_->acceptsMore("10.0.0.2"));
  auto eleventh = connect("10.0.0.1");
  EXPECT_EQ(eleventh->closeCode, 4503);
  EXPECT_EQ(eleventh->closeReason, "full");
  clock_.runPosted();
  EXPECT_EQ(hub_->sockets(), 2 * Hub::kMostWaitingPerPlace - 1);

  // One of them signs in: its place may open another.
  TestKey key;
  quiet[0]->say(helloV1(*quiet[0], key));
  EXPECT_EQ(quiet[0]->lastText()["ok"], true);
  EXPECT_TRUE(hub_->acceptsMore("10.0.0.1"));
  auto next = connect("10.0.0.1");
  EXPECT_TRUE(next->isOpen());
  // The app's own socket is never limited by place.
  auto own = connect("10.0.0.1", true);
  EXPECT_TRUE(own->isOpen());
  EXPECT_EQ(hub_->waiting(), 2 * Hub::kMostWaitingPerPlace - 1);

  // Those that never sign in still go after ten seconds, and their place is free again.
  clock_.advance(10'000);
  EXPECT_EQ(hub_->waiting(), 0);
  EXPECT_EQ(hub_->sockets(), 1);
}

TEST_F(HubSignInTest, AFloodThatNeverSignsInCannotShutOutSignIns) {
  makeHub();
  TestKey early;
  auto first = signIn(early);
  // Twenty places fill every other socket with connections that take the challenge and say nothing.
  std::vector<std::shared_ptr<FakeSocket>> flood;
  for (int place = 0; place < 20; ++place)
    for (int i = 0; i < Hub::kMostWaitingPerPlace && hub_->sockets() < Hub::kMostSockets; ++i)
      flood.push_back(connect("10.0.1." + std::to_string(place)));
  EXPECT_EQ(hub_->sockets(), Hub::kMostSockets);
  EXPECT_TRUE(hub_->acceptsMore("192.0.2.1"));

  // Fifty people sign in: each takes the socket of the oldest silent one of the most crowded place.
  std::vector<TestKey> keys(50);
  std::vector<std::shared_ptr<FakeSocket>> people;
  for (auto& key : keys) {
    auto socket = connect("192.0.2." + std::to_string(people.size()));
    socket->say(helloV1(*socket, key));
    EXPECT_EQ(socket->lastText()["ok"], true);
    people.push_back(socket);
  }
  clock_.runPosted();
  EXPECT_EQ(hub_->sockets(), Hub::kMostSockets);
  EXPECT_EQ(hub_->connected(), 51);
  EXPECT_TRUE(first->isOpen());
  for (const auto& socket : people)
    EXPECT_TRUE(socket->isOpen());
  int shut = 0;
  for (const auto& socket : flood)
    if (socket->closeCode == 4503) ++shut;
  EXPECT_EQ(shut, 50);
  // The crowded places lost theirs evenly: none of them has fewer than seven left.
  for (int place = 0; place < 20; ++place) {
    int left = 0;
    for (int i = 0; i < Hub::kMostWaitingPerPlace; ++i) {
      const std::size_t at = static_cast<std::size_t>(place * Hub::kMostWaitingPerPlace + i);
      if (at < flood.size() && flood[at]->isOpen()) ++left;
    }
    EXPECT_GE(left, 7) << place;
  }
}

TEST_F(HubSignInTest, PeekAnswersWithoutMakingAnEnd) {
  makeHub();
  TestKey key, sender;
  auto from = signIn(sender);
  from->sayBytes(direct(1, key.id(), "p1"));
  from->sayBytes(direct(2, key.id(), "p2", 8));

  auto socket = connect();
  auto hello = helloV1(*socket, key);
  hello["peek"] = true;
  socket->say(hello);
  clock_.runPosted();
  const auto answer = socket->lastText();
  EXPECT_EQ(answer, (base::Json{{"ok", true}, {"held", 1}, {"peek", true}, {"here", false}}));
  EXPECT_EQ(socket->closeCode, 1000);
  EXPECT_EQ(socket->closeReason, "looked");
  EXPECT_FALSE(hub_->isHere(key.id()));
  EXPECT_EQ(hub_->heldCount(key.id()), 2u);
}

TEST_F(HubSignInTest, NinthEndReplacesTheOldestAndOneEndPerDevice) {
  makeHub();
  TestKey key;
  std::vector<std::shared_ptr<FakeSocket>> ends;
  for (int i = 0; i < 8; ++i)
    ends.push_back(signIn(key, {{"device", "d" + std::to_string(i)}}));
  auto ninth = signIn(key, {{"device", "d8"}});
  EXPECT_EQ(ends[0]->closeCode, 4409);
  EXPECT_EQ(ends[0]->closeReason, "replaced");
  EXPECT_TRUE(ends[1]->isOpen());
  // With eight live ends, the same device's end and the oldest both make room.
  auto again = signIn(key, {{"device", "d3"}});
  EXPECT_EQ(ends[3]->closeCode, 4409);
  EXPECT_EQ(ends[1]->closeCode, 4409);
  clock_.runPosted();
  EXPECT_EQ(hub_->connected(), 7);

  TestKey plain;
  auto a = signIn(plain);
  auto b = signIn(plain);
  EXPECT_EQ(a->closeCode, 4409);
  EXPECT_TRUE(b->isOpen());
}

TEST_F(HubSignInTest, ControlMessagesAndMalformedTextLeaveTheEndOpen) {
  makeHub();
  TestKey key;
  auto socket = signIn(key);
  const std::size_t before = socket->texts().size();
  socket->say(base::Json{{"ping", 7}, {"join", "x"}});
  socket->say(base::Json{{"push", {{"token", "t"}}}});
  socket->say(std::string("not json"));
  socket->say(std::string("[1,2]"));
  socket->say(base::Json{{"something", 1}});
  socket->say(base::Json{{"dir", "whois"}, {"at", "x"}});
  const auto answers = socket->textsAfter(before);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (base::Json{{"pong", 7}}));
  EXPECT_EQ(answers[1], (base::Json{{"push", false}}));
  EXPECT_EQ(answers[2]["err"], "This server keeps no handles.");
  EXPECT_TRUE(socket->isOpen());

  // Deeply nested values are dropped before anything echoes them.
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  socket->say("{\"ping\":" + deep + "}");
  socket->say("{\"join\":" + deep + ",\"token\":1}");
  socket->say(base::Json{{"ping", {{"a", {1, {2}}}}}});
  EXPECT_EQ(socket->lastText(), (base::Json{{"pong", {{"a", {1, {2}}}}}}));
  EXPECT_EQ(socket->texts().size(), before + 4);
}

TEST_F(HubSignInTest, DeviceLabelsAreCountedInUtf16UnitsAndStampsFitTheirLengthByte) {
  makeHub();
  TestKey key;
  std::string astral;
  for (int i = 0; i < 32; ++i)
    astral += "\xF0\x9F\x98\x80";  // 32 characters, 64 UTF-16 units, 128 bytes
  std::string tooLong = astral + "a";
  auto reader = signIn(key, {{"device", "reader"}, {"stamp", true}});
  auto writer = signIn(key, {{"device", astral}});
  writer->sayBytes(direct(1, key.id(), "hi"));
  ASSERT_EQ(reader->frames().size(), 1u);
  const auto frame = reader->frames()[0];
  EXPECT_EQ(frame[0], 7);
  EXPECT_EQ(frame[17], 128);
  EXPECT_EQ(base::textOf(base::ByteView(frame).subspan(18, 128)), astral);

  auto unlabelled = signIn(key, {{"device", tooLong}});
  unlabelled->sayBytes(direct(2, key.id(), "yo"));
  EXPECT_EQ(reader->frames().back()[0], 1);  // an empty label stamps nothing
  EXPECT_EQ(Hub::stamped(base::Bytes(20, 1), std::string(300, 'x'))[17], 255);
}

TEST_F(HubSignInTest, PassPhraseIsAskedWrongProofsWaitAndTheOwnSocketIsSpared) {
  HubConfig config;
  config.pass = "open sesame";
  config.relayId = std::string(32, 'c');
  makeHub(config);
  TestKey key;
  const auto passKey = Hub::passKeyOf("open sesame", config.relayId);

  auto socket = connect();
  EXPECT_EQ(socket->texts()[0]["pass"], true);
  EXPECT_EQ(socket->texts()[0]["salt"], config.relayId);
  socket->say(helloV1(*socket, key));
  EXPECT_EQ(socket->lastText()["pass"], "needed");
  EXPECT_EQ(socket->closeCode, 4401);
  EXPECT_EQ(socket->closeReason, "pass");

  for (int i = 0; i < 5; ++i) {
    auto wrong = connect();
    auto hello = helloV1(*wrong, key);
    hello["pass"] = std::string(64, 'a');
    wrong->say(hello);
    EXPECT_EQ(wrong->lastText()["pass"], "wrong") << i;
    EXPECT_EQ(wrong->lastText()["err"], "That pass phrase isn't this relay's.");
  }
  clock_.advance(1'500);
  auto waiting = connect();
  auto hello = helloV1(*waiting, key);
  hello["pass"] = base::toHex(Hub::passProof(passKey, challengeOf(*waiting), key.id()));
  waiting->say(hello);
  EXPECT_EQ(waiting->lastText()["pass"], "busy");
  EXPECT_EQ(waiting->lastText()["wait"], 59);

  auto elsewhere = connect("203.0.113.9");
  auto good = helloV1(*elsewhere, key);
  good["pass"] = base::toHex(Hub::passProof(passKey, challengeOf(*elsewhere), key.id()));
  elsewhere->say(good);
  EXPECT_EQ(elsewhere->lastText()["ok"], true);

  auto own = connect("", true);
  own->say(helloV1(*own, key));
  EXPECT_EQ(own->lastText()["ok"], true);
  EXPECT_EQ(Hub::passWaitAfter(4), 0);
  EXPECT_EQ(Hub::passWaitAfter(5), 60'000);
  EXPECT_EQ(Hub::passWaitAfter(10), 1'920'000);
  EXPECT_EQ(Hub::passWaitAfter(11), 3'600'000);
}

TEST_F(HubSignInTest, NewerSignInPinsAndHoldsBackRepeatedOldHellos) {
  HubConfig config;
  config.names = {"relay.example"};
  config.folder = folder();
  makeHub(config);
  TestKey key;
  auto v2 = connect();
  v2->say(helloV2(*v2, key, "relay.example"));
  ASSERT_EQ(v2->lastText()["ok"], true);
  EXPECT_TRUE(hub_->signsV2(key.id()));

  auto first = connect();
  first->say(helloV1(*first, key));
  EXPECT_EQ(first->lastText()["err"], "This account signs in a newer way now: update Corvel on this device.");
  EXPECT_EQ(first->closeCode, 4400);

  auto second = connect();
  const std::size_t before = second->sent.size();
  second->say(helloV1(*second, key));
  clock_.advance(60'000);
  EXPECT_TRUE(second->isOpen());
  EXPECT_EQ(second->sent.size(), before);
  clock_.advance(60'000);
  EXPECT_EQ(second->closeCode, 4400);

  // The pin survives a restart through hub-v2.json.
  hub_->stop();
  hub_.reset();
  makeHub(config);
  EXPECT_TRUE(hub_->signsV2(key.id()));
}

}  // namespace
}  // namespace relay::testing

namespace relay::testing {
namespace {

TEST_F(HubSignInTest, PinsAreRatedPerPlaceAndOldWholeFilesKeepTheirLastTwoThousand) {
  HubConfig config;
  config.names = {"relay.example"};
  config.folder = folder();
  std::ofstream file(folder() / "hub-v2.json");
  file << "{\"ids\":[";
  for (int i = 0; i < 2'500; ++i) {
    char id[33];
    std::snprintf(id, sizeof id, "%032x", i);
    file << "\"" << id << "\",";
  }
  file << "\"NOT-AN-ID\",7]}";
  file.close();
  makeHub(config);
  EXPECT_FALSE(hub_->signsV2(std::string(28, '0') + "01f3"));  // id 499
  EXPECT_TRUE(hub_->signsV2(std::string(28, '0') + "01f4"));   // id 500
  EXPECT_TRUE(hub_->signsV2(std::string(29, '0') + "9c3"));    // id 2499

  std::vector<TestKey> keys(31);
  for (auto& key : keys) {
    auto socket = connect("203.0.113.5");
    socket->say(helloV2(*socket, key, "relay.example"));
    EXPECT_EQ(socket->lastText()["ok"], true);
  }
  EXPECT_TRUE(hub_->signsV2(keys[29].id()));
  EXPECT_FALSE(hub_->signsV2(keys[30].id()));
  auto old = connect("203.0.113.5");
  old->say(helloV1(*old, keys[30]));
  EXPECT_EQ(old->lastText()["ok"], true);
  clock_.advance(3'600'000);
  auto later = connect("203.0.113.5");
  later->say(helloV2(*later, keys[30], "relay.example"));
  EXPECT_TRUE(hub_->signsV2(keys[30].id()));
}

TEST_F(HubSignInTest, AfterTwoHundredWrongProofsOnlyKnownAccountsWithGoodSignaturesGetIn) {
  HubConfig config;
  config.pass = "secret";
  config.relayId = std::string(32, 'd');
  makeHub(config);
  const auto passKey = Hub::passKeyOf("secret", config.relayId);
  TestKey known, stranger;
  auto withProof = [&](const std::string& from, const TestKey& key, bool goodSignature) {
    auto socket = connect(from);
    auto hello = helloV1(*socket, key);
    if (!goodSignature) hello["sig"] = key.signBase64(base::bytesOf("other"));
    hello["pass"] = base::toHex(Hub::passProof(passKey, challengeOf(*socket), key.id()));
    socket->say(hello);
    return socket->lastText();
  };
  EXPECT_EQ(withProof("10.0.0.1", known, true)["ok"], true);
  for (int i = 0; i < 200; ++i) {
    auto socket = connect("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
    auto hello = helloV1(*socket, stranger);
    hello["pass"] = std::string(64, '0');
    socket->say(hello);
    clock_.runPosted();
  }
  EXPECT_EQ(withProof("10.0.0.2", stranger, true)["pass"], "busy");
  EXPECT_EQ(withProof("10.0.0.3", known, false)["pass"], "busy");
  EXPECT_EQ(withProof("10.0.0.4", known, true)["ok"], true);
  clock_.advance(3'600'000);
  EXPECT_EQ(withProof("10.0.0.5", stranger, true)["ok"], true);
}

}  // namespace
}  // namespace relay::testing
