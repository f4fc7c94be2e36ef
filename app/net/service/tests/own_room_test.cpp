// The room where one account's devices meet: its frames and names, and two devices of one account on a
// real relay saying hello, sending live and kept envelopes, and catching up after being away.

#include "app/net/service/own_room.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/net/relay_carrier/tests/relay_fixture.h"
#include "app/net/sealing/keys_signer.h"
#include "app/net/sealing/net_keys.h"
#include "app/net/service/net.h"
#include "app/net/service/tests/test_ground.h"
#include "app/net/switchboard/files_fs_store.h"
#include "base/main_loop.h"
#include "relay/wire/hub_wire.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using testing::TestGround;

TEST(OwnRoomFrames, AFrameCarriesTheDeviceNameAndOnlyWellFormedFramesAreRead) {
  const base::Bytes packet = {9, 8, 7};
  const base::Bytes framed = OwnRoom::frame("phone", packet);
  EXPECT_EQ(framed[0], 1);
  EXPECT_EQ(framed[1], 5);
  const auto read = OwnRoom::unframe(framed);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->first, "phone");
  EXPECT_EQ(read->second, packet);

  auto with = [](std::uint8_t version, std::size_t n, std::size_t rest, std::uint8_t fill = 'a') {
    base::Bytes b = {version, static_cast<std::uint8_t>(n)};
    b.insert(b.end(), n, fill);
    b.insert(b.end(), rest, 1);
    return b;
  };
  const std::vector<std::pair<const char*, base::Bytes>> refused = {
      {"version 2", with(2, 5, 3)},     {"empty name", with(1, 0, 3)},    {"name of 65", with(1, 65, 3)},
      {"nothing after", with(1, 5, 0)}, {"too short", base::Bytes{1, 1}}, {"bad UTF-8", with(1, 2, 3, 0xff)},
  };
  for (const auto& [why, bytes] : refused)
    EXPECT_FALSE(OwnRoom::unframe(bytes)) << why;
  EXPECT_TRUE(OwnRoom::unframe(with(1, 64, 1)));
}

TEST(OwnRoomFrames, EveryDeviceOfTheAccountDerivesTheSameNamesAndOnlyTheKeyGivesThem) {
  const NetKeys owner = NetKeys::generate();
  const base::Bytes key(32, 7);
  const auto names = OwnRoom::namesOf(key, owner.publicKey());
  EXPECT_EQ(names.base.size(), 32u);
  EXPECT_EQ(names.token.size(), 64u);
  EXPECT_EQ(names.room, relay::wire::ownedRoomName(relay::wire::kAdminsOnlyRoom, NetCrypto::unhex(names.base),
                                                   owner.publicKey()));
  const auto again = OwnRoom::namesOf(key, owner.publicKey());
  EXPECT_EQ(again.room, names.room);
  EXPECT_EQ(again.token, names.token);
  const auto other = OwnRoom::namesOf(base::Bytes(32, 8), owner.publicKey());
  EXPECT_NE(other.room, names.room);
  EXPECT_NE(other.token, names.token);
  EXPECT_NE(OwnRoom::namesOf(key, NetKeys::generate().publicKey()).room, names.room);
}

// A device name the room cannot carry leaves the room made but never started; the routes stay off and
// say why they cannot send.
TEST(OwnRoomFrames, ARoomWithADeviceNameItCannotCarryNeverStarts) {
  auto signer = std::make_shared<KeysSigner>(NetKeys::generate());
  HubCarrier hub(signer, "ws://127.0.0.1:9/hub");
  std::map<std::string, std::string> settings;
  auto recall = [&](const std::string& key) { return settings[key]; };
  auto remember = [&](const std::string& key, const std::string& value) { settings[key] = value; };
  for (const std::string& name : {std::string(), std::string(65, 'n')}) {
    OwnRoom room({}, hub, name, base::Bytes(32, 1), recall, remember);
    room.start();
    EXPECT_EQ(room.state(), CarrierState::off);
    EXPECT_EQ(room.kept().state(), CarrierState::off);
    EXPECT_FALSE(room.joining());
    EXPECT_FALSE(base::runUntilDone(room.whenIn()));
    base::runUntilDone(room.dispose());
  }
  OwnRoom room({}, hub, std::string(32, 'd'), base::Bytes(32, 1), recall, remember);
  const Peer me{signer->id(), base::Bytes(32, 1), std::nullopt, std::nullopt};
  const Peer someoneElse{std::string(32, 'e'), base::Bytes(32, 1), std::nullopt, std::nullopt};
  EXPECT_TRUE(room.kept().reaches(me));
  EXPECT_FALSE(room.live().reaches(someoneElse));
  auto failure = [](base::Task<Handed> task) {
    try {
      base::runUntilDone(task);
    } catch (const CarrierError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(failure(room.live().send(someoneElse, {1})), "not in that room");
  EXPECT_EQ(failure(room.kept().send(me, {1})), "not connected to the relay server");
  EXPECT_TRUE(room.kept().traits().hidden);
  EXPECT_EQ(room.kept().traits().parts, 1);
  base::runUntilDone(room.dispose());
}

class OwnDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zk-own-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    relay = std::make_unique<relay_e2e::Relay>(dir / "relay", relay_e2e::freePort());
    phone.mine = desk.mine = base::Bytes(32, 0x5a);
    phone.settings["net_hub"] = desk.settings["net_hub"] = relay->url();
    // The relay link runs while there is someone to reach.
    phone.befriend(someone);
    desk.befriend(someone);
  }
  void TearDown() override {
    relay.reset();
    fs::remove_all(dir);
  }

  std::unique_ptr<Net> make(const std::string& name) {
    auto net = std::make_unique<Net>();
    const fs::path folder = dir / name / "ledger";
    net->ledgerStore = [folder] { return std::make_shared<FilesFsStore>(std::optional<fs::path>(folder)); };
    net->addReceiver([this, name](const Received& r) { received[name].push_back(r); });
    return net;
  }
  static bool inRoom(Net& net) {
    return base::runUntil([&] { return net.ownRoom() && net.ownRoom()->inRoom(); }, std::chrono::seconds(30));
  }
  static bool heardOf(Net& net, const std::string& device) {
    return base::runUntil(
        [&] {
          for (const auto& [name, at] : net.ownRoom()->heard())
            if (name == device) return true;
          return false;
        },
        std::chrono::seconds(30));
  }
  bool got(const std::string& name, const std::string& id, const std::string& via) {
    return base::runUntil(
        [&] {
          for (const auto& r : received[name])
            if (r.envelope.id() == id && r.via == via) return true;
          return false;
        },
        std::chrono::seconds(30));
  }

  fs::path dir;
  std::unique_ptr<relay_e2e::Relay> relay;
  TestGround phone;
  TestGround desk{phone.keys};
  TestGround someone;
  std::map<std::string, std::vector<Received>> received;
};

TEST_F(OwnDevices, TwoDevicesOfOneAccountMeetSendLiveAndKeptAndCatchUpAfterBeingAway) {
  auto a = make("phone");
  auto b = make("desk");
  base::runUntilDone(a->start(phone));
  base::runUntilDone(b->start(desk));
  ASSERT_TRUE(a->ownRoom() && b->ownRoom());
  EXPECT_EQ(a->ownRoom()->names().room, b->ownRoom()->names().room);
  ASSERT_TRUE(inRoom(*a));
  ASSERT_TRUE(inRoom(*b));
  const std::string deviceA = *a->deviceId(), deviceB = *b->deviceId();
  ASSERT_NE(deviceA, deviceB);

  // Each says hello in the room; the other hears the device and keeps it in its list.
  ASSERT_TRUE(heardOf(*a, deviceB));
  ASSERT_TRUE(heardOf(*b, deviceA));
  EXPECT_FALSE(phone.settings["own_room_heard|" + a->ownRoom()->names().room].empty());
  // The hello counts once the relay said it holds it.
  EXPECT_TRUE(base::runUntil([&] { return !phone.settings[a->ownRoom()->helloKey()].empty(); },
                             std::chrono::seconds(20)));

  // Live: passed to the device that is there.
  Envelope::Options live;
  live.body = {{"t", "now"}};
  Envelope now("text", std::move(live));
  const Delivery nowSent =
      base::runUntilDone(a->sendMine(now, "live", true, false), std::chrono::seconds(20));
  EXPECT_EQ(nowSent.via, "own-live") << ::testing::PrintToString(nowSent.reasons);
  EXPECT_EQ(nowSent.handed, Handed::passed);
  ASSERT_TRUE(got("desk", now.id(), "own-live"));

  // Kept while the other device is away: held by the relay, and taken in when it is back.
  base::runUntilDone(b->shutdown(), std::chrono::seconds(20));
  Envelope::Options kept;
  kept.body = {{"t", "later"}};
  Envelope later("text", std::move(kept));
  const Delivery laterSent =
      base::runUntilDone(a->sendMine(later, "kept", true, false), std::chrono::seconds(20));
  EXPECT_EQ(laterSent.via, "own");
  EXPECT_EQ(laterSent.handed, Handed::held);
  // The same envelope kept again goes nowhere: the relay holds it already.
  const Delivery again =
      base::runUntilDone(a->sendMine(later, "kept", true, false), std::chrono::seconds(20));
  EXPECT_EQ(again.via, "own");
  EXPECT_EQ(again.reasons, std::vector<std::string>{"own"});

  auto b2 = make("desk");
  base::runUntilDone(b2->start(desk));
  ASSERT_TRUE(got("desk", later.id(), "own-live"));

  // Without the own-devices key there is nobody to send to.
  base::runUntilDone(a->shutdown(), std::chrono::seconds(20));
  phone.mine.reset();
  auto c = make("phone");
  base::runUntilDone(c->start(phone));
  EXPECT_EQ(c->ownRoom(), nullptr);
  const Delivery none = base::runUntilDone(c->sendMine(Envelope("text"), "kept"));
  EXPECT_FALSE(none.via);
  EXPECT_EQ(none.reasons, std::vector<std::string>{"no account here to send to"});
  base::runUntilDone(c->shutdown(), std::chrono::seconds(20));
  base::runUntilDone(b2->shutdown(), std::chrono::seconds(20));
}

// A device alone keeps no copy in the room for nobody; the stored list of siblings comes back without this
// device, without devices unheard for 60 days, and at most the eight heard last.
TEST_F(OwnDevices, ADeviceAloneKeepsNothingForNobodyAndItsSiblingListIsTrimmed) {
  const std::string room = OwnRoom::namesOf(*phone.mine, phone.keys.publicKey()).room;
  const std::int64_t now = base::Clock::current().epochMs();
  phone.settings["hub_device"] = std::string(32, 'a');
  base::OrderedJson stored = base::OrderedJson::object();
  stored[std::string(32, 'a')] = now;           // this device itself
  stored["old"] = now - 61LL * 24 * 3'600'000;  // unheard for 61 days
  stored["broken"] = "yesterday";               // not a time
  for (int i = 0; i < 10; ++i)
    stored["d" + std::to_string(i)] = now - 1000 * (10 - i);
  phone.settings["own_room_heard|" + room] = base::compact(stored);

  auto a = make("phone");
  base::runUntilDone(a->start(phone));
  ASSERT_TRUE(a->ownRoom());
  std::vector<std::string> names;
  for (const auto& [name, at] : a->ownRoom()->heard())
    names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"}));
  ASSERT_TRUE(inRoom(*a));

  phone.settings.erase("own_room_heard|" + room);
  auto b = make("phone2");
  TestGround alone;
  alone.mine = base::Bytes(32, 0x11);
  alone.befriend(someone);
  alone.settings["net_hub"] = relay->url();
  base::runUntilDone(b->start(alone));
  ASSERT_TRUE(inRoom(*b));
  const Delivery kept = base::runUntilDone(b->sendMine(Envelope("text"), "kept", true, false));
  EXPECT_FALSE(kept.via);
  EXPECT_EQ(kept.reasons, std::vector<std::string>{"not in the account's own room"});
  base::runUntilDone(a->shutdown(), std::chrono::seconds(20));
  base::runUntilDone(b->shutdown(), std::chrono::seconds(20));
}

// A new relay carrier means a new room: the old one is left and disposed, the new one joins through the
// new carrier; a kept send by the room and the relay together reaches the other device once.
TEST_F(OwnDevices, ReplacingTheRelayJoinsTheRoomAnewAndASendGoesByRoomAndRelayTogether) {
  auto a = make("phone");
  auto b = make("desk");
  base::runUntilDone(a->start(phone));
  base::runUntilDone(b->start(desk));
  ASSERT_TRUE(inRoom(*a));
  ASSERT_TRUE(inRoom(*b));
  OwnRoom* before = a->ownRoom();
  relay_e2e::Relay other(dir / "other", relay_e2e::freePort());
  base::runUntilDone(a->setHub(other.url()), std::chrono::seconds(30));
  base::runUntilDone(b->setHub(other.url()), std::chrono::seconds(30));
  ASSERT_NE(a->ownRoom(), before);
  EXPECT_EQ(before->state(), CarrierState::off);
  EXPECT_EQ(a->hub()->url(), other.url());
  ASSERT_TRUE(inRoom(*a));
  ASSERT_TRUE(inRoom(*b));
  ASSERT_TRUE(heardOf(*a, *b->deviceId()));

  Envelope::Options o;
  o.body = {{"t", "both ways"}};
  Envelope both("text", std::move(o));
  const Delivery sent = base::runUntilDone(a->sendMine(both, "kept"), std::chrono::seconds(20));
  EXPECT_TRUE(sent.via) << ::testing::PrintToString(sent.reasons);
  ASSERT_TRUE(base::runUntil(
      [&] {
        for (const auto& r : received["desk"])
          if (r.envelope.id() == both.id()) return true;
        return false;
      },
      std::chrono::seconds(20)));
  base::drain();
  int copies = 0;
  for (const auto& r : received["desk"])
    copies += r.envelope.id() == both.id() ? 1 : 0;
  EXPECT_EQ(copies, 1);
  base::runUntilDone(a->shutdown(), std::chrono::seconds(20));
  base::runUntilDone(b->shutdown(), std::chrono::seconds(20));
}

}  // namespace
}  // namespace net
