#include "app/net/sealing/forward_secrecy.h"

#include <gtest/gtest.h>

#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "app/net/sealing/tests/fs_fakes.h"
#include "base/clock.h"
#include "base/failure.h"

namespace net {
namespace {

using base::Json;
using testing::InlineWorker;
using testing::MemoryStore;

constexpr std::int64_t kHour = 3'600'000;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kStart = 1'790'000'000'000;  // November 2026

const std::string kMe = std::string(32, 'a');
const std::string kPeer = std::string(32, 'b');
const std::string kOwnAccount = std::string(32, 'c');

std::string deviceNo(int i) {
  std::string id = NetCrypto::hex(NetCrypto::sha256(base::bytesOf(std::to_string(i))));
  return id.substr(0, 32);
}

// A bundle JSON as another device would publish it.
Json bundleJson(const std::string& device, std::int64_t made, const std::string& prekeyId = "0a0b0c0d") {
  FsBundle b;
  b.device = device;
  b.prekeyId = prekeyId;
  b.key = NetKeys::generate().publicKey();
  b.made = made;
  return Json::parse(b.toJson().dump());
}

class ForwardSecrecyTest : public ::testing::Test {
 protected:
  ForwardSecrecyTest() : fs_(kMe, settings_, secrets_, clock_, worker_, MlKem768(nullptr)) {}

  void load() { ASSERT_TRUE(base::runUntilDone(fs_.tryLoad())); }
  void advance(std::int64_t ms) { clock_.advance(base::Millis(ms)); }
  Json stored(const std::string& key) { return Json::parse(settings_.values.at(key)); }

  base::FakeClock clock_{kStart};
  MemoryStore settings_;
  MemoryStore secrets_;
  InlineWorker worker_;
  ForwardSecrecy fs_;
};

TEST(ForwardSecrecyDevice, RefusesADeviceIdThatIsNot32HexDigits) {
  MemoryStore s;
  for (const std::string& id :
       {std::string(31, 'a'), std::string(32, 'A'), std::string(32, 'g'), std::string()}) {
    try {
      ForwardSecrecy fs(id, s, s);
      FAIL() << id;
    } catch (const zelko::Failure& e) {
      EXPECT_STREQ(e.sentence(), "a device is named by 32 hex digits");
    }
  }
}

TEST_F(ForwardSecrecyTest, FirstLoadMakesOnePostQuantumPrekeyAndStoresIt) {
  EXPECT_TRUE(fs_.due());
  load();
  EXPECT_TRUE(fs_.loaded());
  EXPECT_FALSE(fs_.due());
  const Json prekeys = Json::parse(secrets_.values.at("fs_prekeys"));
  ASSERT_EQ(prekeys.size(), 1u);
  EXPECT_EQ(prekeys[0]["q"].get<std::string>().size(), 128u);
  EXPECT_EQ(prekeys[0]["m"], kStart);
  const auto bundle = fs_.bundleFor(kPeer, kOwnAccount);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->prekeyId, prekeys[0]["i"]);
  ASSERT_TRUE(bundle->q);  // no targets yet, post-quantum preferred by default
  EXPECT_EQ(bundle->q->size(), 1184u);
  EXPECT_TRUE(bundle->wantsPq);
}

TEST_F(ForwardSecrecyTest, StoredPrekeyWithoutSeedGainsOneKeepingIdKeysAndTime) {
  const NetKeys keys = NetKeys::generate();
  const Json old = {{"i", "01020304"}, {"s", NetCrypto::hex(keys.scalar())}, {"m", kStart - kHour}};
  secrets_.values["fs_prekeys"] = Json::array({old, {{"i", "x"}, {"s", "short"}, {"m", 1}}}).dump();
  load();
  const Json prekeys = Json::parse(secrets_.values.at("fs_prekeys"));
  ASSERT_EQ(prekeys.size(), 1u);  // the malformed entry was dropped
  EXPECT_EQ(prekeys[0]["i"], "01020304");
  EXPECT_EQ(prekeys[0]["s"], old["s"]);
  EXPECT_EQ(prekeys[0]["m"], old["m"]);
  EXPECT_EQ(prekeys[0]["q"].get<std::string>().size(), 128u);
}

TEST_F(ForwardSecrecyTest, PrekeysRotateAfterSixHoursAndExpireAfter38Days) {
  load();
  advance(6 * kHour - 1);
  EXPECT_FALSE(fs_.due());
  advance(1);
  EXPECT_TRUE(fs_.due());
  base::runUntilDone(fs_.refresh());
  EXPECT_EQ(Json::parse(secrets_.values.at("fs_prekeys")).size(), 2u);

  advance(38 * kDay);
  EXPECT_TRUE(fs_.due());
  base::runUntilDone(fs_.refresh());
  const Json prekeys = Json::parse(secrets_.values.at("fs_prekeys"));
  ASSERT_EQ(prekeys.size(), 1u);
  EXPECT_EQ(prekeys[0]["m"], kStart + 6 * kHour + 38 * kDay);
}

TEST_F(ForwardSecrecyTest, LoadFailsOnUnreadableOrMalformedPrekeysAndCanBeRetried) {
  secrets_.failReads = true;
  EXPECT_FALSE(base::runUntilDone(fs_.tryLoad()));
  EXPECT_FALSE(fs_.loaded());
  secrets_.failReads = false;
  secrets_.values["fs_prekeys"] = "{}";
  EXPECT_FALSE(base::runUntilDone(fs_.tryLoad()));
  secrets_.values["fs_prekeys"] = "[]";
  secrets_.failWrites = true;  // the refresh that ends the load cannot store its prekey
  EXPECT_FALSE(base::runUntilDone(fs_.tryLoad()));
  EXPECT_FALSE(fs_.loaded());
  secrets_.failWrites = false;
  EXPECT_TRUE(base::runUntilDone(fs_.tryLoad()));
}

TEST_F(ForwardSecrecyTest, MalformedSettingsSectionsAreSkipped) {
  settings_.values["fs_peers"] = "not json";
  settings_.values["fs_seen"] = R"([["k1","01020304"],["bad"],[1,2],["k2","05060708"]])";
  settings_.values["fs_passed"] = R"(["p1","p2"])";
  settings_.values["fs_old"] = Json{{kPeer, kStart}}.dump();
  load();
  EXPECT_TRUE(fs_.targets(kPeer).empty());
  EXPECT_TRUE(fs_.wasPassed("p1"));
  EXPECT_TRUE(fs_.passAgain("p2"));
  EXPECT_TRUE(fs_.needsOld(kPeer));  // older form: a time per peer is an unnamed device
  base::runUntilDone(fs_.flush());
  EXPECT_EQ(stored("fs_seen"), Json::parse(R"([["k1","01020304"],["k2","05060708"]])"));
  EXPECT_EQ(settings_.values.at("fs_passed"), R"({"p1":1,"p2":2})");
}

TEST_F(ForwardSecrecyTest, BundlesExpireAfterSevenDaysAndThePeerIsForgotten) {
  load();
  EXPECT_TRUE(fs_.heard(kPeer, bundleJson(deviceNo(1), kStart)));
  EXPECT_EQ(fs_.targets(kPeer).size(), 1u);
  EXPECT_TRUE(stored("fs_peers").contains(kPeer));
  advance(7 * kDay);
  EXPECT_TRUE(fs_.targets(kPeer).empty());
  EXPECT_FALSE(stored("fs_peers").contains(kPeer));
}

TEST_F(ForwardSecrecyTest, HeardKeepsTheNewestBundlePerDeviceAndAtMostEightDevices) {
  load();
  std::vector<std::tuple<std::string, FsBundle, bool>> announced;
  fs_.setBundleCallback(
      [&](const std::string& p, const FsBundle& b, bool u) { announced.emplace_back(p, b, u); });

  EXPECT_FALSE(fs_.heard(kPeer, Json{{"d", "nope"}}));
  EXPECT_FALSE(fs_.heard(kPeer, bundleJson(kMe, kStart)));                     // own device
  EXPECT_FALSE(fs_.heard(kPeer, bundleJson(deviceNo(0), kStart + kDay + 1)));  // too far ahead
  for (int i = 0; i < 8; ++i)
    EXPECT_TRUE(fs_.heard(kPeer, bundleJson(deviceNo(i), kStart - 100 + i)));
  EXPECT_FALSE(fs_.heard(kPeer, bundleJson(deviceNo(3), kStart - 200)));  // older than the kept one
  EXPECT_TRUE(fs_.heard(kPeer, bundleJson(deviceNo(8), kStart)));
  const auto devices = fs_.devicesOf(kPeer);
  EXPECT_EQ(devices.size(), 8u);
  EXPECT_FALSE(devices.count(deviceNo(0)));  // the oldest bundle was pushed out
  EXPECT_TRUE(devices.count(deviceNo(8)));
  EXPECT_EQ(announced.size(), 9u);

  const auto targets = fs_.targets(kPeer);
  EXPECT_TRUE(std::is_sorted(targets.begin(), targets.end(),
                             [](const FsBundle& a, const FsBundle& b) { return a.device < b.device; }));
}

TEST_F(ForwardSecrecyTest, BundleWithABadMlKemKeyIsTakenWithoutIt) {
  load();
  const MlKemKeyPair pair = MlKem768(nullptr).keyPairFromSeed(base::Bytes(64, 1));
  base::Bytes short1183(pair.ek.begin(), pair.ek.end() - 1);
  base::Bytes overQ = pair.ek;
  overQ[0] = 0x01;
  overQ[1] = static_cast<std::uint8_t>((overQ[1] & 0xF0) | 0x0D);  // 3329
  int i = 0;
  for (const base::Bytes& q : {short1183, overQ, pair.ek}) {
    Json json = bundleJson(deviceNo(i++), kStart);
    json["q"] = base::toBase64(q);
    EXPECT_TRUE(fs_.heard(kPeer, json));
  }
  const auto targets = fs_.targets(kPeer);
  EXPECT_EQ(std::count_if(targets.begin(), targets.end(), [](const FsBundle& b) { return b.q.has_value(); }),
            1);
}

TEST_F(ForwardSecrecyTest, RepeatedBundleUpdatesItsPostQuantumPartsOnly) {
  load();
  Json first = bundleJson(deviceNo(1), kStart, "11111111");
  first["q"] = base::toBase64(MlKem768(nullptr).keyPairFromSeed(base::Bytes(64, 2)).ek);
  ASSERT_TRUE(fs_.heard(kPeer, first));
  const int writes = settings_.writes["fs_peers"];

  Json again = first;
  again.erase("q");
  again["h"] = {"22222222", "not-hex", "33333333"};
  EXPECT_FALSE(fs_.heard(kPeer, again));
  const FsBundle kept = fs_.targets(kPeer).at(0);
  EXPECT_EQ(kept.held, (std::set<std::string>{"22222222", "33333333"}));
  EXPECT_TRUE(kept.q);  // the stored key stays when the repeat carries none
  EXPECT_EQ(settings_.writes["fs_peers"], writes + 1);

  EXPECT_FALSE(fs_.heard(kPeer, again));  // nothing changed: no write
  EXPECT_EQ(settings_.writes["fs_peers"], writes + 1);
}

TEST_F(ForwardSecrecyTest, BundleForLeavesOutTheMlKemKeyOnceEveryTargetHoldsIt) {
  load();
  const std::string newest = fs_.bundleFor(kPeer, kOwnAccount)->prekeyId;
  Json a = bundleJson(deviceNo(1), kStart, "aaaaaaaa");
  Json b = bundleJson(deviceNo(2), kStart, "bbbbbbbb");
  a["q"] = base::toBase64(MlKem768(nullptr).keyPairFromSeed(base::Bytes(64, 3)).ek);
  a["h"] = {newest};
  ASSERT_TRUE(fs_.heard(kPeer, a));
  ASSERT_TRUE(fs_.heard(kPeer, b));
  auto bundle = fs_.bundleFor(kPeer, kOwnAccount);
  EXPECT_TRUE(bundle->q);  // b does not hold it yet
  EXPECT_EQ(bundle->held, std::set<std::string>{"aaaaaaaa"});

  b["h"] = {newest};
  fs_.heard(kPeer, b);
  bundle = fs_.bundleFor(kPeer, kOwnAccount);
  EXPECT_FALSE(bundle->q);
  EXPECT_FALSE(fs_.pqReady(kPeer, fs_.targets(kPeer), kOwnAccount));  // b has no ML-KEM key

  fs_.setPqPreferred(false);
  EXPECT_FALSE(fs_.pqWith(kPeer, kOwnAccount));
  bundle = fs_.bundleFor(kPeer, kOwnAccount);
  EXPECT_FALSE(bundle->wantsPq);
  EXPECT_TRUE(bundle->held.empty());
  a["w"] = 1;
  a["m"] = kStart + 1;
  fs_.heard(kPeer, a);
  EXPECT_TRUE(fs_.pqWith(kPeer, kOwnAccount));  // the peer asks for it
}

TEST_F(ForwardSecrecyTest, ReplacedDeviceIsAnnouncedFor30Days) {
  load();
  fs_.setReplaced(deviceNo(7), kStart);
  EXPECT_EQ(fs_.bundleFor(kPeer, kOwnAccount)->replaces, deviceNo(7));
  advance(30 * kDay);
  base::runUntilDone(fs_.refresh());
  EXPECT_FALSE(fs_.bundleFor(kPeer, kOwnAccount)->replaces);
}

TEST_F(ForwardSecrecyTest, OldDeviceSightings) {
  load();
  int unnamedCalls = 0;
  fs_.setOldDeviceCallback([&](const std::string&) { ++unnamedCalls; });
  fs_.sawOld(kPeer, "");
  EXPECT_EQ(unnamedCalls, 1);
  EXPECT_TRUE(fs_.needsOld(kPeer));
  const int writes = settings_.writes["fs_old"];
  fs_.sawOld(kPeer, "");  // within the hour: not written again
  EXPECT_EQ(settings_.writes["fs_old"], writes);

  // A bundle from the peer reports the unnamed sighting and clears the sighting of its own device.
  const std::string named = deviceNo(4);
  fs_.sawOld(kPeer, named);
  bool unnamedOld = false;
  fs_.setBundleCallback([&](const std::string&, const FsBundle&, bool u) { unnamedOld = u; });
  EXPECT_TRUE(fs_.heard(kPeer, bundleJson(named, kStart)));
  EXPECT_TRUE(unnamedOld);
  EXPECT_EQ(stored("fs_old")[kPeer].size(), 1u);
}

TEST(ForwardSecrecyOld, UnnamedSightingsCountOnlyBeforeTheCutOffNamedOnesForSevenDays) {
  MemoryStore settings, secrets;
  InlineWorker worker;
  base::FakeClock clock(ForwardSecrecy::oldBuildsCopiedUntil - kDay);
  ForwardSecrecy fs(kMe, settings, secrets, clock, worker, MlKem768(nullptr));
  ASSERT_TRUE(base::runUntilDone(fs.tryLoad()));
  fs.sawOld(kPeer, "");
  fs.sawOld(kOwnAccount, deviceNo(1));
  clock.advance(base::Millis(kDay - 1));
  EXPECT_TRUE(fs.needsOld(kPeer));
  clock.advance(base::Millis(1));
  EXPECT_FALSE(fs.needsOld(kPeer));
  EXPECT_TRUE(fs.needsOld(kOwnAccount));
  clock.advance(base::Millis(6 * kDay));
  EXPECT_FALSE(fs.needsOld(kOwnAccount));
}

TEST_F(ForwardSecrecyTest, WipeForgetsEverything) {
  load();
  fs_.heard(kPeer, bundleJson(deviceNo(1), kStart));
  fs_.markPassed("k");
  base::runUntilDone(fs_.wipe());
  EXPECT_EQ(secrets_.values.at("fs_prekeys"), "");
  EXPECT_EQ(settings_.values.at("fs_peers"), "");
  EXPECT_FALSE(fs_.bundleFor(kPeer, kOwnAccount));
  EXPECT_TRUE(fs_.targets(kPeer).empty());
  EXPECT_FALSE(fs_.wasPassed("k"));
}

}  // namespace
}  // namespace net
