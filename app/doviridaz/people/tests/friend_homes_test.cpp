#include "app/doviridaz/people/friend_homes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/doviridaz/people/buddies_file.h"
#include "app/doviridaz/people/kept_texts.h"
#include "app/net/account/move_statement.h"
#include "app/net/sealing/keys_signer.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;

const std::string kHere = "wss://here.example/hub";
const std::string kOfficial = "wss://official.example/hub";
const std::string kFar = "wss://far.example/hub";

struct FakeRegistry : HomeRegistry {
  std::optional<net::HomeRecord> record;
  std::string signer;
  std::vector<std::string> here = {kHere};
  bool official = false;
  bool talks = false;
  std::vector<std::string> given, forgotten;
  std::function<base::Task<void>()> beforeLeaving;

  std::optional<net::HomeRecord> own() const override { return record; }
  std::string signerId() const override { return signer; }
  void give(const base::Json& r) override { given.push_back(r.value("a", "")); }
  void forget(const std::string& id) override { forgotten.push_back(id); }
  bool namesHere(const std::vector<std::string>& addresses) const override {
    for (const auto& a : addresses)
      if (std::find(here.begin(), here.end(), a) != here.end()) return true;
    return false;
  }
  bool sameNetwork(const std::vector<std::string>& addresses) const override {
    if (namesHere(addresses)) return true;
    return official && std::find(addresses.begin(), addresses.end(), kOfficial) != addresses.end();
  }
  bool onOfficial() const override { return official; }
  bool sameNetworkHost(const std::string& host) const override {
    return host == "here.example" || (official && host == "official.example");
  }
  bool relayTalks() const override { return talks; }
  void setBeforeLeaving(std::function<base::Task<void>()> hook) override { beforeLeaving = std::move(hook); }
};

struct SentLink : PeopleLink {
  std::string ownId;
  std::vector<std::pair<std::string, std::string>> sent;  // (to, kind)
  std::set<std::string> unreachable;
  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson, bool) override {
    if (unreachable.contains(id)) co_return false;
    sent.emplace_back(id, kind);
    co_return true;
  }
  std::optional<OwnAccount> me() const override { return OwnAccount{ownId, "", std::nullopt}; }
  int count(const std::string& to, const std::string& kind) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), std::make_pair(to, kind)));
  }
};

std::shared_ptr<net::KeysSigner> signer() {
  return std::make_shared<net::KeysSigner>(net::NetKeys::generate());
}

class FriendHomesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("friend-homes-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    texts = std::make_unique<KeptTexts>(dir / "settings.json");
    buddies = std::make_unique<Buddies>(std::make_shared<BuddiesFile>(dir / "people.json"));
    link = std::make_shared<SentLink>();
    link->ownId = me->id();
    registry.signer = me->id();
    registry.record = record(*me, {kHere}, 3);
    homes = makeHomes();
  }
  void TearDown() override {
    base::drain();
    homes.reset();
    fs::remove_all(dir);
  }
  std::unique_ptr<FriendHomes> makeHomes() {
    FriendHomes::Hooks hooks;
    hooks.dropVouches = [this](const std::string& id) { dropped.push_back(id); };
    hooks.block = [this](std::string id, std::string, std::string) -> base::Task<void> {
      blocked.push_back(id);
      co_return;
    };
    return std::make_unique<FriendHomes>(
        *buddies, link, [this](const std::string& k) { return texts->recall(k); },
        [this](const std::string& k, const std::string& v) { texts->remember(k, v); }, hooks, clock);
  }
  net::HomeRecord record(net::NetSigner& who, std::vector<std::string> at, std::uint32_t serial,
                         std::optional<std::int64_t> time = std::nullopt) {
    return base::runUntilDone(
        net::HomeRecord::make(who, std::move(at), serial, time.value_or(clock.epochMs())));
  }
  Buddy add(const std::shared_ptr<net::KeysSigner>& who, const std::string& name,
            const std::string& state = "yes", std::optional<net::HomeRecord> home = std::nullopt) {
    Buddy person;
    person.username = name;
    person.id = who->id();
    person.key = base::toBase64(who->publicKey());
    person.state = state;
    if (home) person.home = home->toJson();
    buddies->put(person);
    buddies->save();
    return person;
  }
  void heard(const net::NetSigner& from, const net::HomeRecord& rec, base::OrderedJson has) {
    base::runUntilDone(homes->heardHome(from.id(), rec.toJson(), has));
  }

  fs::path dir;
  base::FakeClock clock;
  std::unique_ptr<KeptTexts> texts;
  std::unique_ptr<Buddies> buddies;
  std::shared_ptr<SentLink> link;
  FakeRegistry registry;
  std::unique_ptr<FriendHomes> homes;
  std::shared_ptr<net::KeysSigner> me = signer();
  std::vector<std::string> dropped, blocked;
};

TEST_F(FriendHomesTest, AFriendIsAnsweredOnlyWhenItLacksTheRecordAtMostOnceAMinute) {
  auto bob = signer();
  add(bob, "bob");
  homes->setRegistry(&registry);
  const auto bobs = record(*bob, {kHere}, 1);
  heard(*bob, bobs, 3);
  EXPECT_EQ(link->count(bob->id(), "home"), 0) << "has the current serial";
  EXPECT_TRUE(buddies->byId(bob->id())->home.has_value());
  EXPECT_EQ(registry.given.back(), bob->id());
  heard(*bob, bobs, 2);
  heard(*bob, bobs, 2);
  EXPECT_EQ(link->count(bob->id(), "home"), 1);
  clock.advance(std::chrono::milliseconds(FriendHomes::kAnswerEveryMs));
  heard(*bob, bobs, 2);
  EXPECT_EQ(link->count(bob->id(), "home"), 2);
  EXPECT_EQ(homes->told().at(bob->id()), 3);

  // Kept under the account's key and read back by a new service.
  auto again = makeHomes();
  again->setRegistry(&registry);
  EXPECT_EQ(again->sent().at(bob->id()), 3);
  EXPECT_EQ(again->where(), std::vector<std::string>{kHere});
}

TEST_F(FriendHomesTest, OnlyFriendsElsewhereAreQueuedUnlessThisDeviceMoved) {
  auto near = signer(), far = signer(), bare = signer();
  add(near, "near", "yes", record(*near, {kHere}, 1));
  add(far, "far", "yes", record(*far, {kFar}, 1));
  add(bare, "bare");
  homes->setRegistry(&registry);
  EXPECT_FALSE(homes->elsewhere(*buddies->byId(bare->id()))) << "no record: never elsewhere";
  EXPECT_TRUE(homes->elsewhere(*buddies->byId(far->id())));
  EXPECT_EQ(homes->relayOf(*buddies->byId(far->id())), "far.example");
  EXPECT_EQ(homes->queued(), 1u);
  clock.advance(FriendHomes::kTellEvery);
  base::runUntil([&] { return link->count(far->id(), "home") == 1; });
  EXPECT_EQ(homes->queued(), 0u);

  // This device moves to another relay: friends on the old one hear before it leaves, the rest by queue.
  registry.record = record(*me, {kOfficial}, 4);
  ASSERT_TRUE(registry.beforeLeaving);
  base::runUntilDone(registry.beforeLeaving());
  EXPECT_EQ(link->count(near->id(), "home"), 1);
  EXPECT_EQ(link->count(bare->id(), "home"), 1);
  EXPECT_EQ(link->count(far->id(), "home"), 1);
  registry.here = {kOfficial};
  homes->homesChanged();
  EXPECT_EQ(homes->queued(), 1u) << "only the friend not yet told the new serial";
  clock.advance(FriendHomes::kTellEvery);
  base::runUntil([&] { return link->count(far->id(), "home") == 2; });
  EXPECT_EQ(link->count(near->id(), "home"), 1) << "told once per serial";
}

TEST_F(FriendHomesTest, RecordsOfEqualSerialAndTimeOrderBySignature) {
  auto bob = signer();
  add(bob, "bob");
  homes->setRegistry(&registry);
  const std::int64_t t = clock.epochMs();
  const auto one = record(*bob, {kHere}, 2, t);
  const auto two = record(*bob, {kFar}, 2, t);
  const bool twoAfter = two.newerThan(one);
  heard(*bob, one, 9);
  heard(*bob, two, 9);
  EXPECT_EQ(buddies->byId(bob->id())->home, twoAfter ? two.toJson() : one.toJson());
  // An older serial never replaces a newer one; a forged one never reaches the list.
  heard(*bob, record(*bob, {kHere}, 1), 9);
  EXPECT_EQ(homes->homeCount(*buddies->byId(bob->id())), 2);
  auto mallory = signer();
  heard(*bob, record(*mallory, {kHere}, 7), 9);
  EXPECT_EQ(homes->homeCount(*buddies->byId(bob->id())), 2);
}

TEST_F(FriendHomesTest, AFriendOnAnotherNetworkIsShownWithItsRelay) {
  auto bob = signer();
  Buddy person = add(bob, "bob");
  person.check = "ok";
  buddies->replace(person);
  buddies->save();
  homes->setRegistry(&registry);
  heard(*bob, record(*bob, {kFar}, 1), 0);
  EXPECT_EQ(buddies->byId(bob->id())->username, "bob@far.example");
  EXPECT_EQ(buddies->byId(bob->id())->check, "");
  EXPECT_TRUE(homes->beyond(*buddies->byId(bob->id())));
  registry.talks = true;
  EXPECT_TRUE(homes->apart(*buddies->byId(bob->id())));
  heard(*bob, record(*bob, {kHere}, 2), 0);
  EXPECT_EQ(buddies->byId(bob->id())->username, "bob");
  EXPECT_TRUE(homes->sameNetwork(*buddies->byId(bob->id())));
}

TEST_F(FriendHomesTest, NamesOnTheOfficialNetworkArePlain) {
  auto bob = signer(), carol = signer();
  add(bob, "bob@official.example");
  add(carol, "carol@far.example");
  registry.official = true;
  homes->setRegistry(&registry);
  EXPECT_EQ(buddies->byId(bob->id())->username, "bob");
  EXPECT_EQ(buddies->byId(carol->id())->username, "carol@far.example");
}

TEST_F(FriendHomesTest, MovesFoldPeopleToTheirNewIdsAndContestsWaitForTheUser) {
  net::MoveLedger ledger(clock);
  homes->setLedger(&ledger);
  homes->setRegistry(&registry);
  auto bob = signer(), bobNew = signer(), other = signer();
  Buddy person = add(bob, "bob");
  for (int i = 0; i < 8; ++i)
    person.formerIds.push_back(std::string(31, 'a') + std::to_string(i));
  buddies->replace(person);
  add(other, "other");
  buddies->save();
  EXPECT_TRUE(homes->claimsFor(*buddies->byId(bob->id())).empty());

  auto move = base::runUntilDone(net::MoveStatement::make(bob, bobNew, "", clock.epochMs()));
  homes->heardMove(base::Json{{"m", base::Json(move.toJson())}});
  base::runUntil([&] { return buddies->byId(bobNew->id()).has_value(); });
  auto moved = buddies->byId(bobNew->id());
  ASSERT_TRUE(moved);
  EXPECT_FALSE(buddies->byId(bob->id()));
  EXPECT_EQ(moved->key, base::toBase64(bobNew->publicKey()));
  EXPECT_EQ(moved->formerIds.size(), 8u);
  EXPECT_EQ(moved->formerIds.front(), std::string(31, 'a') + "0");
  EXPECT_EQ(buddies->people()->back().id, bobNew->id()) << "a folded person moves to the end";
  EXPECT_EQ(dropped, std::vector<std::string>{bob->id()});
  EXPECT_EQ(registry.forgotten, std::vector<std::string>{bob->id()});

  // A move of someone nobody here knows is not taken.
  auto stranger = signer(), strangerNew = signer();
  auto foreign = base::runUntilDone(net::MoveStatement::make(stranger, strangerNew, "", clock.epochMs()));
  homes->heardMove(base::Json{{"m", base::Json(foreign.toJson())}});
  EXPECT_FALSE(ledger.retired(stranger->id()));

  // Two claims for one identity: contested until the user chooses; the other claim is blocked.
  auto claimA = signer(), claimB = signer();
  auto toA = base::runUntilDone(net::MoveStatement::make(other, claimA, "", clock.epochMs()));
  auto toB = base::runUntilDone(net::MoveStatement::make(other, claimB, "", clock.epochMs()));
  homes->heardMove(base::Json{{"m", base::Json(toA.toJson())}});
  base::runUntil([&] { return buddies->byId(claimA->id()).has_value(); });
  homes->heardMove(base::Json{{"m", base::Json(toB.toJson())}});
  base::runUntil(
      [&] { return buddies->byId(claimA->id()) && buddies->byId(claimA->id())->state == "contested"; });
  Buddy contested = *buddies->byId(claimA->id());
  ASSERT_EQ(contested.state, "contested");
  auto claims = homes->claimsFor(contested);
  ASSERT_EQ(claims.size(), 2u);
  EXPECT_EQ(homes->claimant(contested, claims[1]).id, claimB->id());
  EXPECT_THROW(base::runUntilDone(homes->chooseMove(contested, std::string(32, 'f'))), std::invalid_argument);
  base::runUntilDone(homes->chooseMove(contested, claimB->id()));
  base::drain();
  ASSERT_TRUE(buddies->byId(claimB->id()));
  EXPECT_EQ(buddies->byId(claimB->id())->state, "yes");
  EXPECT_EQ(blocked, std::vector<std::string>{claimA->id()});
}

TEST_F(FriendHomesTest, TellingAMoveTwiceSendsOnlyToThoseNotYetTold) {
  auto bob = signer(), carol = signer(), dan = signer();
  add(bob, "bob");
  add(carol, "carol", "contested");
  add(dan, "dan", "asked");
  link->unreachable = {carol->id()};
  auto told = std::make_shared<std::set<std::string>>();
  auto first = base::runUntilDone(homes->tellMoved(base::OrderedJson{{"v", 1}}, told));
  EXPECT_EQ(first.of, 2);
  EXPECT_EQ(first.told, 1);
  link->unreachable.clear();
  auto second = base::runUntilDone(homes->tellMoved(base::OrderedJson{{"v", 1}}, told));
  EXPECT_EQ(second.told, 2);
  EXPECT_EQ(link->count(bob->id(), "moved"), 1);
  EXPECT_EQ(link->count(carol->id(), "moved"), 1);
  EXPECT_EQ(link->count(dan->id(), "moved"), 0);
}

TEST_F(FriendHomesTest, GreetingRecordsAndTheNewerOfTwo) {
  auto bob = signer();
  const auto older = record(*bob, {kHere}, 1);
  const auto newer = record(*bob, {kHere}, 2);
  const std::string key = base::toBase64(bob->publicKey());
  Buddy existing;
  existing.home = newer.toJson();
  EXPECT_FALSE(homes->homeIn(base::OrderedJson{{"h", older.toJson()}}, bob->id(), key, existing));
  EXPECT_TRUE(homes->homeIn(base::OrderedJson{{"h", newer.toJson()}}, bob->id(), key, std::nullopt));
  EXPECT_FALSE(homes->homeIn(base::OrderedJson{{"h", newer.toJson()}}, bob->id(), "AAAA", std::nullopt));
  EXPECT_EQ(FriendHomes::newerOf(older.toJson(), newer.toJson()), newer.toJson());
  EXPECT_EQ(FriendHomes::newerOf(base::OrderedJson{{"v", 2}}, older.toJson()), older.toJson());
  EXPECT_FALSE(FriendHomes::newerOf(std::nullopt, base::OrderedJson::object()));
}

}  // namespace
}  // namespace doviridaz
