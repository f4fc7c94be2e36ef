#include "app/doviridaz/friends/friend_requests.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/net/sealing/net_crypto.h"
#include "base/bytes.h"
#include "base/failure.h"

namespace doviridaz {
namespace {

struct MemoryPort : BuddiesPort {
  void keep(const std::string& json) override { text = json; }
  std::optional<std::string> kept() override { return text; }
  void forgetHome(const std::string& id) override { forgotten.push_back(id); }
  std::optional<std::string> text;
  std::vector<std::string> forgotten;
};

FoundAccount account(std::uint8_t seed) {
  base::Bytes key(33, seed);
  key[0] = 2;
  return {net::NetCrypto::idOf(key), base::toBase64(key)};
}

struct Sent {
  std::string id, kind;
  base::OrderedJson body;
  bool sealed;
};

struct FakeNet : FriendRequestsPort {
  base::Task<std::optional<FoundAccount>> whois(std::string name) override {
    ++lookups;
    if (refuse) throw std::runtime_error("Too many lookups, try later");
    auto it = directory.find(name);
    co_return it == directory.end() ? std::nullopt : std::optional(it->second);
  }
  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson body, bool sealed) override {
    sent.push_back({id, kind, body, sealed});
    co_return true;
  }
  std::optional<OwnAccount> me() const override { return own; }
  bool takeLookup() override { return budget-- > 0; }
  void lookupRefused() override { ++refusals; }
  std::optional<std::int64_t> lookupFreesBy() const override { return freesBy; }

  std::map<std::string, FoundAccount> directory;
  std::vector<Sent> sent;
  std::optional<OwnAccount> own;
  int lookups = 0, budget = 100, refusals = 0;
  bool refuse = false;
  std::optional<std::int64_t> freesBy;
};

class FriendRequestsTest : public ::testing::Test {
 protected:
  FriendRequestsTest() {
    buddies.load();
    net->own = OwnAccount{me.id, me.key, "me"};
    net->directory = {{"me", me}, {"ana", ana}};
  }

  template <typename T>
  auto run(base::Task<T> task) {
    return base::runUntilDone(task);
  }
  std::string failureOf(base::Task<Buddy> task) {
    try {
      run(task);
    } catch (const zelko::Failure& f) {
      return f.sentence();
    }
    return "";
  }
  Buddy entry(const FoundAccount& who, std::string username, std::string state, std::string check = "ok") {
    Buddy b;
    b.username = std::move(username);
    b.id = who.id;
    b.key = who.key;
    b.state = std::move(state);
    b.check = std::move(check);
    return b;
  }

  FoundAccount me = account(1), ana = account(2);
  base::FakeClock clock;
  std::shared_ptr<MemoryPort> store = std::make_shared<MemoryPort>();
  Buddies buddies{store};
  std::shared_ptr<FakeNet> net = std::make_shared<FakeNet>();
  FriendRequests requests{buddies, net, clock};
};

TEST_F(FriendRequestsTest, AddingSendsAnUnsealedAskAndReplacesABlock) {
  buddies.put(entry(ana, "ana", "blocked"));
  auto asked = run(requests.add("@Ana"));
  EXPECT_EQ(asked.state, "asked");
  EXPECT_EQ(asked.at, clock.epochMs());
  EXPECT_EQ(buddies.people()->size(), 1u);
  ASSERT_EQ(net->sent.size(), 1u);
  EXPECT_EQ(net->sent[0].kind, "hello");
  EXPECT_FALSE(net->sent[0].sealed);
  EXPECT_EQ(net->sent[0].body["buddy"], "ask");
  EXPECT_EQ(net->sent[0].body["k"], me.key);
  EXPECT_TRUE(store->text);
}

TEST_F(FriendRequestsTest, AddingAFriendSendsNothingAndAddingAnInviterAccepts) {
  buddies.put(entry(ana, "ana", "yes"));
  EXPECT_EQ(run(requests.add("ana")).state, "yes");
  EXPECT_TRUE(net->sent.empty());
  buddies.put(entry(ana, "ana", "invited", ""));
  EXPECT_EQ(run(requests.add("ana")).state, "yes");
  ASSERT_EQ(net->sent.size(), 1u);
  EXPECT_EQ(net->sent[0].body["s"], "yes");
  EXPECT_TRUE(net->sent[0].sealed);
}

TEST_F(FriendRequestsTest, AddingIsRefusedBeforeAnythingIsStoredOrSent) {
  EXPECT_EQ(failureOf(requests.add("nobody")), "Nobody has the username @nobody.");
  EXPECT_EQ(failureOf(requests.add("@me")), "That's you.");
  EXPECT_EQ(failureOf(requests.add("ana@relay.example.org")),
            "People on other relays can't be added from here.");
  EXPECT_NE(failureOf(requests.add("ana", "")).find("to a different key than the link names"),
            std::string::npos);
  EXPECT_NE(failureOf(requests.add("ana", "zz")).find("to a different key"), std::string::npos);
  net->own->username.reset();
  EXPECT_EQ(failureOf(requests.add("ana")), "Choose your own username first.");
  EXPECT_TRUE(buddies.people()->empty());
  EXPECT_TRUE(net->sent.empty());

  net->own->username = "me";
  EXPECT_EQ(run(requests.add("ana", ana.id.substr(0, 1))).state, "asked");
}

TEST_F(FriendRequestsTest, AcceptingChecksAnUncheckedUsernameFirst) {
  buddies.put(entry(ana, "ana", "invited", "ok"));
  run(requests.accept(*buddies.byId(ana.id)));
  EXPECT_EQ(net->lookups, 0);

  auto impostor = entry(account(3), "ana", "invited", "");
  buddies.put(impostor);
  EXPECT_NE(failureOf(requests.accept(impostor)).find("to someone else"), std::string::npos);
  EXPECT_EQ(buddies.byId(impostor.id)->state, "invited");
  EXPECT_EQ(buddies.byId(impostor.id)->check, "other");

  net->refuse = true;
  net->freesBy = clock.epochMs() + 90'000;
  EXPECT_NE(failureOf(requests.accept(impostor)).find("One frees up within 2 minutes"), std::string::npos);
  EXPECT_EQ(net->refusals, 1);
}

TEST_F(FriendRequestsTest, BusyWordsSayWhenALookupFreesUp) {
  const auto now = clock.epochMs();
  EXPECT_NE(requests.busyWords("ana", now + 30'000).find("within a minute"), std::string::npos);
  EXPECT_NE(requests.busyWords("ana", std::nullopt).find("within the hour"), std::string::npos);
  EXPECT_NE(requests.busyWords("ana", now + 600'000).find("within 10 minutes"), std::string::npos);
}

TEST_F(FriendRequestsTest, BlockingEndsAFriendshipAndBlocksStrangersToo) {
  buddies.put(entry(ana, "ana", "yes"));
  run(requests.block(ana.id, "ignored"));
  EXPECT_EQ(net->sent.at(0).body["s"], "end");
  EXPECT_EQ(buddies.byId(ana.id)->username, "ana");
  EXPECT_TRUE(buddies.isBlocked(ana.id));

  const auto stranger = account(9);
  run(requests.block(stranger.id, " @Bob ", "KEY"));
  EXPECT_EQ(net->sent.size(), 1u);
  EXPECT_EQ(buddies.byId(stranger.id)->username, "bob");
  EXPECT_EQ(buddies.byId(stranger.id)->key, "KEY");

  EXPECT_EQ(store->forgotten, (std::vector<std::string>{ana.id, stranger.id}));
  run(requests.unblock(*buddies.byId(stranger.id)));
  EXPECT_FALSE(buddies.byId(stranger.id));
  EXPECT_EQ(store->forgotten.size(), 2u);  // lifting a block forgets nothing more
}

TEST_F(FriendRequestsTest, PendingRequestsAreSentAgainForFourteenDays) {
  auto fresh = entry(ana, "ana", "asked");
  fresh.at = clock.epochMs() - 1'209'600'000 + 3'600'000;
  auto old = entry(account(4), "old", "asked");
  old.at = clock.epochMs() - 1'209'600'000;
  buddies.put(fresh);
  buddies.put(old);
  EXPECT_EQ(run(requests.askAgain()), 1);
  EXPECT_EQ(net->sent.at(0).id, ana.id);
}

TEST_F(FriendRequestsTest, ReceivedRequestsAreCheckedAtMostOnceAnHour) {
  buddies.put(entry(ana, "ana", "invited", ""));
  buddies.put(entry(account(5), "ana", "invited", ""));
  EXPECT_EQ(run(requests.checkRequests()), 2);
  EXPECT_EQ(buddies.byId(ana.id)->check, "ok");
  EXPECT_EQ(buddies.byId(account(5).id)->check, "other");
  const int used = net->lookups;
  EXPECT_EQ(run(requests.checkRequests()), 0);
  EXPECT_EQ(net->lookups, used);
}

TEST_F(FriendRequestsTest, LookupsSayWhoHasAName) {
  EXPECT_EQ(run(requests.lookup("@ana")), BuddyLookup::someone);
  EXPECT_EQ(run(requests.lookup("ME")), BuddyLookup::you);
  EXPECT_EQ(run(requests.lookup("zed")), BuddyLookup::nobody);
  EXPECT_EQ(run(requests.lookup("ana@relay.example.org")), BuddyLookup::nobody);
}

}  // namespace
}  // namespace doviridaz
