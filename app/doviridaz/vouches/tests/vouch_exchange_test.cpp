#include "app/doviridaz/vouches/vouch_exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <list>

#include "app/doviridaz/people/buddies_file.h"
#include "app/doviridaz/people/kept_texts.h"
#include "app/doviridaz/people/profile_exchange.h"
#include "app/doviridaz/vouches/tests/test_account.h"
#include "base/failure.h"

namespace doviridaz {
namespace {

namespace fs = std::filesystem;
using testing::TestAccount;

struct Device;

// Every device of the test, by account; envelopes travel between them as the JSON text peers send.
struct Network {
  std::map<std::string, std::vector<Device*>> byAccount;
  std::vector<std::string> log;  // "from>to kind"
  void deliver(const std::string& from, const Device* sender, const std::string& to, const std::string& kind,
               const std::string& bytes);
};

struct LoopLink : PeopleLink {
  Network* net = nullptr;
  Device* self = nullptr;
  OwnAccount account;
  bool isRemote = false;

  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson body, bool) override {
    if (!net->byAccount.contains(id)) co_return false;
    net->deliver(account.id, self, id, kind, base::compact(body));
    co_return true;
  }
  base::Task<bool> sendMine(std::string kind, base::OrderedJson body, bool) override {
    net->deliver(account.id, self, account.id, kind, base::compact(body));
    co_return true;
  }
  std::optional<OwnAccount> me() const override { return account; }
  bool remote() const override { return isRemote; }
};

struct Device {
  Device(Network& net, const TestAccount& who, const fs::path& dir, base::Clock& clock)
      : account(who),
        buddies(std::make_shared<BuddiesFile>(dir / "people.json")),
        texts(dir / "settings.json") {
    link = std::make_shared<LoopLink>();
    link->net = &net;
    link->self = this;
    link->account = OwnAccount{who.id, who.key, std::nullopt};
    auto store = std::make_shared<Vouches>(
        [this](const std::string& k) { return texts.recall(k); },
        [this](const std::string& k, const std::string& v) { texts.remember(k, v); }, clock);
    base::Bytes scalar = who.scalar;
    exchange = std::make_unique<VouchExchange>(
        buddies, link, store, [scalar](base::Bytes m) { return testing::signWith(scalar, std::move(m)); },
        clock);
    net.byAccount[who.id].push_back(this);
  }
  void befriend(const TestAccount& other, const std::string& name, const std::string& state = "yes") {
    Buddy person;
    person.username = name;
    person.id = other.id;
    person.key = other.key;
    person.state = state;
    buddies.put(person);
    buddies.save();
  }
  // The people service's routing of the kinds that end in the exchange.
  void dispatch(const std::string& from, const std::string& kind, const base::Json& body) {
    if (kind == "vouch") exchange->heardVouch(from, body);
    if (kind == "vouch-mine") exchange->heardOwn(from, body);
    const std::string s = kind == "buddy" ? body.value("s", "") : "";
    if (s == "vo" || s == "me" || s == "yes") {
      auto person = buddies.byId(from);
      if (person && person->state == "yes") exchange->heardCarried(*person, body);
    }
  }

  TestAccount account;
  Buddies buddies;
  KeptTexts texts;
  std::shared_ptr<LoopLink> link;
  std::unique_ptr<VouchExchange> exchange;
};

void Network::deliver(const std::string& from, const Device* sender, const std::string& to,
                      const std::string& kind, const std::string& bytes) {
  for (Device* device : byAccount[to]) {
    if (device == sender) continue;
    log.push_back(from.substr(0, 4) + ">" + to.substr(0, 4) + " " + kind);
    auto body = base::parseJson(bytes);
    ASSERT_TRUE(body);
    device->dispatch(from, kind, *body);
  }
}

class VouchExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("vouch-exchange-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
  }
  void TearDown() override {
    devices.clear();
    fs::remove_all(root);
  }
  Device& device(const TestAccount& who, const std::string& name) {
    devices.emplace_back(net, who, root / name, clock);
    devices.back().exchange->start();
    return devices.back();
  }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(net.log.begin(), net.log.end(), what));
  }
  static std::string p(const TestAccount& a) { return a.id.substr(0, 4); }

  fs::path root;
  base::FakeClock clock;
  Network net;
  std::list<Device> devices;
  TestAccount alice = TestAccount::make(), bob = TestAccount::make(), carol = TestAccount::make();
};

TEST_F(VouchExchangeTest, VouchingNeedsAFriendAndAnOwnList) {
  auto& a = device(alice, "a");
  a.befriend(bob, "bob", "asked");
  try {
    base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), true));
    FAIL() << "vouched for an asked person";
  } catch (const zelko::Failure& failure) {
    EXPECT_STREQ(failure.sentence(), "You can vouch only for a friend.");
  }
  a.befriend(bob, "bob");
  a.link->isRemote = true;
  EXPECT_FALSE(a.exchange->vouchesHere());
  try {
    base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), true));
    FAIL() << "vouched on a phone-linked computer";
  } catch (const zelko::Failure& failure) {
    EXPECT_STREQ(failure.sentence(), "Vouching is done on the device your friends are on.");
  }
  EXPECT_TRUE(net.log.empty());
  EXPECT_TRUE(a.exchange->vouches().given().empty());
}

TEST_F(VouchExchangeTest, AVouchReachesTheFriendOwnDevicesAndThroughCarryingMutualFriends) {
  auto& a = device(alice, "a");
  auto& a2 = device(alice, "a2");
  auto& b = device(bob, "b");
  auto& c = device(carol, "c");
  for (Device* d : {&a, &a2}) {
    d->befriend(bob, "bob");
    d->befriend(carol, "carol");
  }
  b.befriend(alice, "alice");
  b.befriend(carol, "carol");
  c.befriend(alice, "alice");
  c.befriend(bob, "bob");

  base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), true));
  EXPECT_EQ(count(p(alice) + ">" + p(bob) + " vouch"), 1);
  EXPECT_TRUE(b.exchange->vouches().held().contains(alice.id));
  EXPECT_TRUE(a2.exchange->vouches().given().contains(bob.id)) << "copied to the other own device";
  EXPECT_TRUE(a.exchange->vouchRunsOut(*a.buddies.byId(bob.id)).has_value());
  EXPECT_TRUE(b.exchange->carryPending());

  clock.advance(VouchExchange::kCarryWait);
  base::runUntil([&] { return count(p(bob) + ">" + p(carol) + " buddy") == 1; });
  auto vouchers = c.exchange->vouchersOf(c.buddies.byId(bob.id));
  ASSERT_EQ(vouchers.size(), 1u);
  EXPECT_EQ(vouchers[0].id, alice.id);
  // Bob himself sees who vouches for him.
  EXPECT_EQ(b.exchange->vouchersOf(std::nullopt).size(), 1u);

  // Nothing changed: a second carry sends nothing.
  base::runUntilDone(b.exchange->carryNow());
  EXPECT_EQ(count(p(bob) + ">" + p(carol) + " buddy"), 1);

  // Taking back: carried until the earlier year ends, and mutual friends stop counting it.
  clock.advance(std::chrono::minutes(1));
  base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), false));
  EXPECT_FALSE(b.exchange->vouches().held().at(alice.id).yes);
  base::runUntilDone(b.exchange->carryNow());
  EXPECT_EQ(count(p(bob) + ">" + p(carol) + " buddy"), 2);
  EXPECT_TRUE(c.exchange->vouchersOf(c.buddies.byId(bob.id)).empty());
  EXPECT_FALSE(a.exchange->vouchRunsOut(*a.buddies.byId(bob.id)));
}

TEST_F(VouchExchangeTest, ManyVouchesWithinAnHourDelayTheCarryToTheHourEnd) {
  auto& a = device(alice, "a");
  auto& b = device(bob, "b");
  a.befriend(bob, "bob");
  b.befriend(alice, "alice");
  using std::chrono::seconds;
  // Vouches at 0, 100, 200, 300 and 400 s; the default carries fire at 180 and 380 s.
  for (int i = 0; i < 5; ++i) {
    base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), i % 2 == 0));
    if (i < 4) clock.advance(seconds(100));
  }
  EXPECT_EQ(count(p(bob) + ">" + p(alice) + " buddy"), 2);
  ASSERT_TRUE(b.exchange->carryPending());
  clock.advance(seconds(3600 - 400 - 1));
  EXPECT_TRUE(b.exchange->carryPending());
  clock.advance(seconds(1));
  EXPECT_FALSE(b.exchange->carryPending());
  base::runUntil([&] { return count(p(bob) + ">" + p(alice) + " buddy") == 3; });
  EXPECT_EQ(count(p(bob) + ">" + p(alice) + " buddy"), 3);
}

TEST_F(VouchExchangeTest, OwnDevicesAnswerARequestOnlyWhenTheyHoldNewerAtMostEvery30Seconds) {
  auto& a = device(alice, "a");
  auto& a2 = device(alice, "a2");
  for (Device* d : {&a, &a2})
    d->befriend(bob, "bob");
  base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), true));
  const int copies = count(p(alice) + ">" + p(alice) + " vouch-mine");

  // The asking device already holds everything: its request is heard but not answered.
  base::runUntilDone(a2.exchange->syncVouches(true, false));
  EXPECT_TRUE(a2.exchange->askedOwnVouches());
  EXPECT_EQ(count(p(alice) + ">" + p(alice) + " vouch-mine"), copies + 1);

  // A device lacking the vouch is answered, once in 30 s.
  const base::Json lacking = {{"v", base::Json::array()}, {"q", 1}};
  EXPECT_TRUE(a.exchange->heardOwn(alice.id, lacking).asked);
  base::runUntil([&] { return count(p(alice) + ">" + p(alice) + " vouch-mine") == copies + 2; });
  a.exchange->heardOwn(alice.id, lacking);
  clock.advance(std::chrono::seconds(29));
  a.exchange->heardOwn(alice.id, lacking);
  base::runUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_EQ(count(p(alice) + ">" + p(alice) + " vouch-mine"), copies + 2);
  clock.advance(std::chrono::seconds(1));
  a.exchange->heardOwn(alice.id, lacking);
  base::runUntil([&] { return count(p(alice) + ">" + p(alice) + " vouch-mine") == copies + 3; });
  EXPECT_EQ(count(p(alice) + ">" + p(alice) + " vouch-mine"), copies + 3);
  // Only this account's own devices are heard.
  EXPECT_FALSE(a.exchange->heardOwn(bob.id, lacking).asked);
}

TEST_F(VouchExchangeTest, AProfileCarriesTheVouchesAndRecordsWhoWasShown) {
  auto& a = device(alice, "a");
  auto& b = device(bob, "b");
  auto& c = device(carol, "c");
  a.befriend(bob, "bob");
  b.befriend(alice, "alice");
  b.befriend(carol, "carol");
  c.befriend(alice, "alice");
  c.befriend(bob, "bob");
  base::runUntilDone(a.exchange->vouch(*a.buddies.byId(bob.id), true));
  ProfileExchange profiles(b.buddies, b.link, std::make_shared<OwnProfile>(), b.exchange.get(), clock);
  auto body = profiles.sealedProfile(carol.id);
  ASSERT_EQ(body["vo"].size(), 1u);
  EXPECT_FALSE(body.contains("vh"));
  EXPECT_TRUE(base::runUntilDone(profiles.tellProfile(carol.id, "me")));
  EXPECT_EQ(c.exchange->vouchersOf(c.buddies.byId(bob.id)).size(), 1u);
  EXPECT_EQ(b.exchange->vouches().shownTo().at(alice.id), std::set<std::string>{carol.id});
}

}  // namespace
}  // namespace doviridaz
