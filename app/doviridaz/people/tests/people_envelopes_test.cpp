#include "app/doviridaz/people/people_envelopes.h"

#include <gtest/gtest.h>

#include "app/doviridaz/people/profile_exchange.h"
#include "app/net/sealing/net_crypto.h"
#include "app/net/sealing/net_keys.h"
#include "base/bytes.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

struct MemoryPort : BuddiesPort {
  void keep(const std::string& json) override { text = json; }
  std::optional<std::string> kept() override { return text; }
  std::optional<std::string> text;
};

struct Sent {
  std::string id, kind;
  base::OrderedJson body;
  bool sealed;
};

struct FakeRequests : FriendRequestsPort {
  base::Task<std::optional<FoundAccount>> whois(std::string name) override {
    auto it = directory.find(name);
    co_return it == directory.end() ? std::nullopt : std::optional(it->second);
  }
  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson body, bool sealed) override {
    sent.push_back({id, kind, body, sealed});
    co_return true;
  }
  std::optional<OwnAccount> me() const override { return OwnAccount{"me", "key", std::string("me")}; }
  base::OrderedJson profile() const override { return base::OrderedJson{{"u", "me"}}; }
  bool takeLookup() override { return true; }
  std::map<std::string, FoundAccount> directory;
  std::vector<Sent> sent;
};

struct Someone {
  Someone() : keys(net::NetKeys::generate()) {}
  std::string id() const { return keys.id(); }
  std::string key() const { return base::toBase64(keys.publicKey()); }
  net::NetKeys keys;
};

net::Envelope hello(const std::string& username, const std::string& key) {
  net::Envelope::Options o;
  o.body = {{"buddy", "ask"}, {"k", key}, {"u", username}, {"n", "Ann Example"}};
  return net::Envelope("hello", std::move(o));
}

net::Envelope buddy(const std::string& s) {
  net::Envelope::Options o;
  o.body = {{"s", s}, {"n", "Bob Example"}};
  return net::Envelope("buddy", std::move(o));
}

class PeopleEnvelopesTest : public ::testing::Test {
 protected:
  base::FakeClock clock;
  std::shared_ptr<MemoryPort> store = std::make_shared<MemoryPort>();
  Buddies buddies{store};
  std::shared_ptr<FakeRequests> port = std::make_shared<FakeRequests>();
  FriendRequests requests{buddies, port};
  PeopleEnvelopes people{buddies, requests, port};
  int sounds = 0;
  void SetUp() override {
    people.sound = [this] { ++sounds; };
  }
};

TEST_F(PeopleEnvelopesTest, AGreetingBecomesARequestOnlyWhenItsKeyIsTheSendersOwn) {
  Someone ann, eve;
  port->directory["ann"] = {ann.id(), ann.key()};
  // Eve claims Ann's key, a bad username, or no key at all: nothing is recorded.
  base::runUntilDone(people.greeting(eve.id(), hello("ann", ann.key())));
  base::runUntilDone(people.greeting(eve.id(), hello("A!", eve.key())));
  base::runUntilDone(people.greeting(eve.id(), hello("eve", "not base64 at all")));
  EXPECT_TRUE(buddies.people()->empty());

  base::runUntilDone(people.greeting(ann.id(), hello("@Ann", ann.key())));
  auto asked = buddies.byId(ann.id());
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->state, "invited");
  EXPECT_EQ(asked->username, "ann");
  EXPECT_EQ(asked->name, "Ann Example");
  EXPECT_EQ(asked->check, "ok");  // the directory gives the name to that key
  EXPECT_EQ(sounds, 1);
  // The same greeting again makes no second sound.
  base::runUntilDone(people.greeting(ann.id(), hello("ann", ann.key())));
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(buddies.people()->size(), 1u);
}

TEST_F(PeopleEnvelopesTest, AGreetingFromSomeoneAskedAcceptsAndOneFromAFriendIsAnswered) {
  Someone bob, cat;
  Buddy asked;
  asked.username = "bob";
  asked.id = bob.id();
  asked.key = bob.key();
  asked.state = "asked";
  asked.check = "ok";
  Buddy friendly = asked;
  friendly.username = "cat";
  friendly.id = cat.id();
  friendly.key = cat.key();
  friendly.state = "yes";
  buddies.put(asked);
  buddies.put(friendly);
  base::runUntilDone(people.greeting(bob.id(), hello("bob", bob.key())));
  EXPECT_EQ(buddies.byId(bob.id())->state, "yes");
  base::runUntilDone(people.greeting(cat.id(), hello("cat", cat.key())));
  ASSERT_EQ(port->sent.size(), 2u);
  for (const auto& sent : port->sent) {
    EXPECT_EQ(sent.kind, "buddy");
    EXPECT_EQ(sent.body["s"], "yes");
    EXPECT_TRUE(sent.sealed);
  }
}

TEST_F(PeopleEnvelopesTest, BuddyWordsMoveTheStandingOfKnownPeopleOnly) {
  Someone bob, eve;
  Buddy asked;
  asked.username = "bob";
  asked.id = bob.id();
  asked.key = bob.key();
  asked.state = "asked";
  buddies.put(asked);
  people.sealed(eve.id(), buddy("yes"));  // unknown: dropped
  EXPECT_FALSE(buddies.byId(eve.id()));
  people.sealed(bob.id(), buddy("me"));  // only for friends
  EXPECT_EQ(buddies.byId(bob.id())->state, "asked");
  people.sealed(bob.id(), buddy("yes"));
  EXPECT_EQ(buddies.byId(bob.id())->state, "yes");
  EXPECT_EQ(buddies.byId(bob.id())->name, "Bob Example");
  EXPECT_EQ(sounds, 1);
  people.sealed(bob.id(), buddy("end"));
  EXPECT_FALSE(buddies.byId(bob.id()));

  Buddy blocked = asked;
  blocked.state = "blocked";
  buddies.put(blocked);
  people.sealed(bob.id(), buddy("end"));
  EXPECT_EQ(buddies.byId(bob.id())->state, "blocked");
}

TEST_F(PeopleEnvelopesTest, WithTheProfileHandlerAFriendsWholeProfileAndBannerAreTaken) {
  ProfileExchange profiles(buddies, std::make_shared<PeopleLink>(), std::make_shared<OwnProfile>(), nullptr,
                           clock);
  people.serve(&profiles, nullptr, nullptr);
  Someone bob;
  Buddy known;
  known.username = "bob";
  known.id = bob.id();
  known.key = bob.key();
  known.state = "yes";
  known.picture = "old";
  buddies.put(known);
  auto word = [](base::OrderedJson body) {
    net::Envelope::Options o;
    o.body = std::move(body);
    return net::Envelope("buddy", std::move(o));
  };
  people.sealed(bob.id(), word({{"s", "me"}, {"n", "Bob B"}, {"st", "walking"}}));
  EXPECT_EQ(buddies.byId(bob.id())->name, "Bob B");
  EXPECT_EQ(buddies.byId(bob.id())->status, "walking");
  EXPECT_EQ(buddies.byId(bob.id())->picture, "");  // a full profile without a picture has none
  // Banners come apart; one that is no base64 text is taken as none.
  struct Case {
    std::string banner, kept;
  };
  for (const Case& c : {Case{"QUJD", "QUJD"}, Case{"not base64!", ""}}) {
    people.sealed(bob.id(), word({{"s", "bn"}, {"bp", c.banner}}));
    EXPECT_EQ(buddies.byId(bob.id())->banner, c.kept) << c.banner;
  }
  // Without the homes and vouches handlers an ending still removes the friend.
  people.sealed(bob.id(), word({{"s", "end"}}));
  EXPECT_FALSE(buddies.byId(bob.id()));
}

TEST_F(PeopleEnvelopesTest, RequestsGoAgainAfterFifteenSecondsAndThenEveryFiveMinutes) {
  Someone bob;
  Buddy asked;
  asked.username = "bob";
  asked.id = bob.id();
  asked.key = bob.key();
  asked.state = "asked";
  asked.at = base::Clock::system().epochMs();
  buddies.put(asked);
  people.startChecks(clock);
  clock.advance(std::chrono::seconds(14));
  EXPECT_TRUE(port->sent.empty());
  clock.advance(std::chrono::seconds(1));
  base::drain();
  ASSERT_EQ(port->sent.size(), 1u);
  EXPECT_EQ(port->sent[0].kind, "hello");
  EXPECT_FALSE(port->sent[0].sealed);
  clock.advance(std::chrono::seconds(300));
  base::drain();
  EXPECT_EQ(port->sent.size(), 2u);
}

}  // namespace
}  // namespace doviridaz
