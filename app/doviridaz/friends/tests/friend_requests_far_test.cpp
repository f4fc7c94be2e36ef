// Friend requests to people on other relays (through the home registry) and, on a desktop whose people
// live on the linked phone, through the phone.
#include <gtest/gtest.h>

#include "app/doviridaz/friends/friend_requests.h"
#include "app/net/homes/homes.h"
#include "app/net/sealing/keys_signer.h"
#include "base/bytes.h"
#include "base/main_loop.h"

namespace doviridaz {
namespace {

struct MemoryPort : BuddiesPort {
  void keep(const std::string& json) override { text = json; }
  std::optional<std::string> kept() override { return text; }
  bool remote() const override { return onPhone; }
  std::optional<std::string> text;
  bool onPhone = false;
};

struct FarNet : FriendRequestsPort {
  base::Task<bool> send(std::string id, std::string kind, base::OrderedJson, bool) override {
    sent.emplace_back(id, kind);
    co_return true;
  }
  std::optional<OwnAccount> me() const override { return OwnAccount{std::string(32, 'f'), "key", "me"}; }
  net::Homes* homes() override { return registry; }
  base::Task<base::Json> owner(base::Json what) override {
    asked.push_back(what);
    if (ownerFails) throw zelko::Failure("The phone is not linked.");
    co_return answer;
  }
  net::Homes* registry = nullptr;
  std::vector<std::pair<std::string, std::string>> sent;
  std::vector<base::Json> asked;
  base::Json answer = base::Json::object();
  bool ownerFails = false;
};

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class FarRequestsTest : public ::testing::Test {
 protected:
  FarRequestsTest()
      : sam(net::NetKeys::generate()),
        homes([this](const std::string& k) { return kept[k]; },
              std::make_shared<net::KeysSigner>(net::NetKeys::generate()),
              [this](const std::string& k, const std::string& v) { kept[k] = v; }, {}, {},
              [this](std::string, std::string name) -> base::Task<std::optional<net::WhoisAnswer>> {
                if (name != "sam" || !directory) co_return std::nullopt;
                co_return *directory;
              }) {
    buddies.load();
  }
  void samOnFarRelay(bool talks, bool withHome) {
    net::WhoisAnswer answer;
    answer.id = sam.id();
    answer.key = base::toBase64(sam.publicKey());
    answer.talks = talks;
    if (withHome) {
      net::KeysSigner signer(sam);
      const auto record =
          base::runUntilDone(net::HomeRecord::make(signer, {"wss://relay.example.org/hub"}, 1, nowMs()));
      answer.home = base::Json::parse(record.toJson().dump());
    }
    directory = answer;
  }
  std::string failureOf(base::Task<Buddy> task) {
    try {
      base::runUntilDone(task);
    } catch (const zelko::Failure& f) {
      return f.sentence();
    }
    return "";
  }

  net::NetKeys sam;
  std::map<std::string, std::string> kept;
  std::optional<net::WhoisAnswer> directory;
  net::Homes homes;
  std::shared_ptr<MemoryPort> store = std::make_shared<MemoryPort>();
  Buddies buddies{store};
  std::shared_ptr<FarNet> port = std::make_shared<FarNet>();
  FriendRequests requests{buddies, port};
};

TEST_F(FarRequestsTest, SomeoneOnAnotherRelayIsAskedOnlyWhenThatRelayCanReachThem) {
  EXPECT_EQ(failureOf(requests.add("@sam@relay.example.org")),
            "People on other relays can't be added from here.");
  EXPECT_EQ(base::runUntilDone(requests.lookup("@sam@relay.example.org")), BuddyLookup::nobody);
  port->registry = &homes;
  EXPECT_EQ(base::runUntilDone(requests.lookup("@sam@relay.example.org")), BuddyLookup::elsewhere);
  EXPECT_EQ(base::runUntilDone(requests.lookup("@sam@relay.local")), BuddyLookup::nobody);

  EXPECT_EQ(failureOf(requests.add("@sam@relay.example.org")),
            "Nobody has the username @sam on relay.example.org.");
  samOnFarRelay(false, true);
  EXPECT_EQ(failureOf(requests.add("@sam@relay.example.org")),
            "@sam is on relay.example.org, which doesn't pass messages to other relays.");
  samOnFarRelay(true, false);
  EXPECT_EQ(
      failureOf(requests.add("@sam@relay.example.org")),
      "@sam@relay.example.org can't be reached from another relay yet. They need a newer version of Corvel.");
  EXPECT_TRUE(buddies.people()->empty());
  EXPECT_TRUE(port->sent.empty());

  samOnFarRelay(true, true);
  const Buddy asked = base::runUntilDone(requests.add("@sam@relay.example.org"));
  EXPECT_EQ(asked.username, "sam@relay.example.org");
  EXPECT_EQ(asked.id, sam.id());
  EXPECT_EQ(asked.state, "asked");
  ASSERT_TRUE(asked.home);
  EXPECT_EQ((*asked.home)["a"], sam.id());
  ASSERT_EQ(port->sent.size(), 1u);
  EXPECT_EQ(port->sent[0].second, "hello");
  // The registry now holds Sam's record to offer the relay.
  ASSERT_EQ(homes.kept().size(), 1u);
  EXPECT_EQ(homes.kept()[0].first, sam.id());
}

TEST_F(FarRequestsTest, OnALinkedDesktopThePhoneDoesEachOperationAndSendsItsList) {
  store->onPhone = true;
  Buddy ana;
  ana.username = "ana";
  ana.id = std::string(32, 'a');
  ana.key = "AAAA";
  ana.state = "asked";
  port->answer = {{"buddy", base::Json::parse(ana.toJson().dump())},
                  {"list", base::Json::array({base::Json::parse(ana.toJson().dump())})}};
  const Buddy added = base::runUntilDone(requests.add("@Ana", std::string("aaaa")));
  EXPECT_EQ(added, ana);
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], (base::Json{{"what", {{"op", "add"}, {"u", "@Ana"}, {"kp", "aaaa"}}}}));
  ASSERT_EQ(buddies.people()->size(), 1u);
  EXPECT_TRUE(port->sent.empty());

  port->answer = {{"found", "someone"}};
  EXPECT_EQ(base::runUntilDone(requests.lookup("ana")), BuddyLookup::someone);
  port->answer = {{"found", "maybe"}};
  EXPECT_EQ(base::runUntilDone(requests.lookup("ana")), BuddyLookup::nobody);
  base::runUntilDone(requests.remove(ana));
  EXPECT_EQ(port->asked.back(), (base::Json{{"what", {{"op", "remove"}, {"id", ana.id}}}}));
  // An answer without the person fails; so does a phone that does not answer.
  port->answer = base::Json::object();
  EXPECT_EQ(failureOf(requests.accept(ana)), "The phone's answer didn't say who this is. Try again.");
  port->ownerFails = true;
  EXPECT_EQ(failureOf(requests.accept(ana)), "The phone is not linked.");

  // The list comes from the phone, which is told the stamp of the one held.
  port->ownerFails = false;
  port->answer = {{"stamp", "s1"}, {"list", base::Json::array()}};
  base::runUntilDone(requests.refreshFromOwner());
  EXPECT_TRUE(buddies.people()->empty());
  base::runUntilDone(requests.refreshFromOwner());
  EXPECT_EQ(port->asked.back(), (base::Json{{"what", {{"op", "list"}, {"have", "s1"}}}}));
}

}  // namespace
}  // namespace doviridaz
