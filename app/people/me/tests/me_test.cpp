// The profile service against a relay link the test drives: requests, replies, the greeting, the saved
// state and usernames.

#include "app/people/me/me.h"

#include <gtest/gtest.h>

#include "app/people/me/handle.h"
#include "app/people/me/tests/fake_link.h"
#include "app/people/me/tests/me_world.h"
#include "base/main_loop.h"

namespace me {
namespace {

using test::FakeLink;

using test::failureOf;
using test::World;

TEST(Me, WithoutALinkARequestFailsAtOnceAndLeavesNoTrace) {
  World w;
  w.attached = false;
  w.start();
  auto asking = w.me._ask(base::Json{{"dir", "name"}}, "name");
  base::drain();
  EXPECT_EQ(failureOf(asking), Me::kUnreachable);
  EXPECT_EQ(w.me._waiting(), 0u);
  EXPECT_EQ(w.store.choice("me_used"), "");
}

TEST(Me, BeforeStartValuesReadUnsetAndRequestsFail) {
  base::FakeClock clock;
  Me me(clock);
  EXPECT_EQ(me.username(), std::nullopt);
  EXPECT_EQ(me.displayName(), "");
  EXPECT_EQ(me.presenceMode(), "online");
  auto asking = me.claimUsername("ana");
  base::drain();
  EXPECT_EQ(failureOf(asking), Me::kUnreachable);
}

TEST(Me, WakingGreetsAndTheHelloReplyMakesItReady) {
  World w;
  w.start();
  EXPECT_TRUE(w.link.said("hello").empty());  // not in use and not awake
  EXPECT_EQ(w.modes, std::vector<std::string>{"online"});
  w.me.wake();
  ASSERT_EQ(w.link.said("hello").size(), 1u);
  EXPECT_FALSE(w.link.said("hello")[0].contains("name"));
  EXPECT_EQ(w.wants, std::vector<bool>{true});
  EXPECT_FALSE(w.me.ready());
  int heard = 0;
  auto listening = w.me.listen([&] { ++heard; });
  w.link.hear(base::Json{{"dir", "hello"}, {"ways", {{"phone", "text"}}}});
  EXPECT_TRUE(w.me.ready());
  EXPECT_EQ(w.me.ways().at("phone"), "text");
  EXPECT_GE(heard, 1);

  // The link going down ends the greeting once; coming back greets again.
  heard = 0;
  w.link.setState(net::CarrierState::down);
  EXPECT_FALSE(w.me.ready());
  EXPECT_EQ(heard, 1);
  w.link.setState(net::CarrierState::up);
  EXPECT_EQ(w.link.said("hello").size(), 2u);
}

TEST(Me, StoppingLetsGoOfTheStoreAndTheLinkAndAStartAgainBeginsAfresh) {
  World w;
  w.start();
  w.greet();
  ASSERT_TRUE(w.me.ready());
  w.store.set("me_username", "ana");
  auto asking = w.me._ask(base::Json{{"dir", "unlink"}, {"p", "x"}}, "unlinked");
  base::drain();
  ASSERT_FALSE(asking.isDone());

  w.me.stop();
  base::drain();
  EXPECT_FALSE(w.me.started());
  EXPECT_FALSE(w.me.ready());
  ASSERT_TRUE(asking.isDone());
  EXPECT_THROW(asking.result(), base::Cancelled);
  EXPECT_EQ(w.me._waiting(), 0u);
  // Nothing of the old run answers any more: not the store, not the link, not the network.
  EXPECT_EQ(w.me.username(), std::nullopt);
  const auto said = w.link.said("hello").size();
  w.link.setState(net::CarrierState::down);
  w.link.setState(net::CarrierState::up);
  w.netChanges.add(1);
  EXPECT_EQ(w.link.said("hello").size(), said);
  w.me.stop();  // a second stop does nothing

  w.store.values = {{"me_username", "bo"}};
  w.start();
  EXPECT_TRUE(w.me.started());
  EXPECT_EQ(w.me.username(), "bo");
  w.link.setState(net::CarrierState::down);
  w.link.setState(net::CarrierState::up);
  EXPECT_GT(w.link.said("hello").size(), said);
}

TEST(Me, ARequestWaitsForItsReplyByKeyAndRunsOutOfTime) {
  World w;
  w.start();
  auto asking =
      w.me._ask(base::Json{{"dir", "unlink"}, {"p", "x"}}, "unlinked", std::nullopt, base::Millis(8000));
  base::drain();
  EXPECT_EQ(w.store.choice("me_used"), "on");
  w.link.hear(base::Json{{"dir", "unlinked"}, {"p", "y"}});  // another key: nothing
  EXPECT_FALSE(asking.isDone());
  w.link.hear(base::Json{{"dir", "unlinked"}, {"p", "x"}, {"ok", true}});
  ASSERT_TRUE(asking.isDone());
  EXPECT_TRUE(base::readTrue(asking.result(), "ok"));

  auto late = w.me._ask(base::Json{{"dir", "name"}}, "name");
  base::drain();
  w.clock.advance(base::Millis(25'000));
  EXPECT_EQ(failureOf(late), Me::kNoAnswer);
  EXPECT_EQ(w.me._waiting(), 0u);
}

TEST(Me, ASecondRequestUnderTheSameKeyTakesTheReply) {
  World w;
  w.start();
  auto first = w.me._ask(base::Json{{"dir", "name"}}, "name");
  base::drain();
  w.clock.advance(base::Millis(10'000));
  auto second = w.me._ask(base::Json{{"dir", "name"}}, "name");
  base::drain();
  w.clock.advance(base::Millis(15'000));
  EXPECT_EQ(failureOf(first), Me::kNoAnswer);
  EXPECT_EQ(w.me._waiting(), 1u);  // the newer waiter stays
  w.link.hear(base::Json{{"dir", "name"}, {"k", "abc"}});
  ASSERT_TRUE(second.isDone());
  EXPECT_EQ(base::readString(second.result(), "k"), "abc");
}

TEST(Me, ErrorRepliesFailTheirWaiters) {
  World w;
  w.start();
  auto ana = w.me._ask(base::Json{{"dir", "whois"}, {"name", "ana"}}, "whois", std::string("whois:ana"));
  auto bob = w.me._ask(base::Json{{"dir", "whois"}, {"name", "bob"}}, "whois", std::string("whois:bob"));
  base::drain();
  // A refusal that names a time answers a background check, not these lookups.
  w.link.hear(base::Json{{"dir", "err"}, {"about", "whois"}, {"at", 5}, {"err", "later"}});
  EXPECT_FALSE(ana.isDone());
  w.link.hear(
      base::Json{{"dir", "err"}, {"about", "whois"}, {"err", "Too many lookups. Try again in an hour."}});
  base::runUntil([&] { return ana.isDone() && bob.isDone(); });
  EXPECT_EQ(failureOf(ana), "Too many lookups. Try again in an hour.");
  EXPECT_EQ(failureOf(bob), "Too many lookups. Try again in an hour.");

  // Queued lookups: the refused one fails, the next one is asked after it.
  auto first = w.me.whois("cy");
  auto next = w.me.whois("di");
  base::drain();
  w.link.hear(base::Json{{"dir", "err"}, {"about", "whois"}, {"err", "Too many lookups."}});
  ASSERT_TRUE(base::runUntil([&] { return first.isDone() && w.link.said("whois").size() == 4; },
                             std::chrono::seconds(2)));
  EXPECT_EQ(failureOf(first), "Too many lookups.");
  w.link.hear(base::Json{{"dir", "whois"}, {"name", "di"}, {"at", 1}});  // an answer to a background check
  EXPECT_FALSE(next.isDone());
  w.link.hear(base::Json{{"dir", "whois"}, {"name", "di"}, {"contested", true}, {"id", "i"}, {"key", "k"}});
  base::runUntil([&] { return next.isDone(); });
  EXPECT_EQ(next.result(), std::nullopt);

  auto code =
      w.me._ask(base::Json{{"dir", "code"}, {"p", "phone"}}, "linked", std::nullopt, base::Millis(30'000));
  base::drain();
  w.link.hear(base::Json{{"dir", "err"}, {"about", "code"}, {"p", "phone"}});
  ASSERT_TRUE(code.isDone());
  EXPECT_EQ(failureOf(code), "That did not work.");
}

TEST(Me, LookupsOfOneNameShareOneRequestAndRunInTurn) {
  World w;
  w.start();
  auto first = w.me.whois("@Ana");
  auto again = w.me.whois("ana");
  auto other = w.me.whois("bob");
  base::drain();
  ASSERT_EQ(w.link.said("whois").size(), 1u);  // bob waits behind ana
  w.link.hear(base::Json{{"dir", "whois"}, {"name", "ana"}, {"id", "id-a"}, {"key", "key-a"}});
  base::runUntil([&] { return w.link.said("whois").size() == 2; });
  ASSERT_TRUE(first.isDone());
  EXPECT_EQ(first.result(), (Found{"id-a", "key-a"}));
  EXPECT_EQ(again.result(), first.result());
  w.link.hear(base::Json{{"dir", "whois"}, {"name", "bob"}, {"none", true}});
  base::runUntil([&] { return other.isDone(); });
  EXPECT_EQ(other.result(), std::nullopt);
}

TEST(Me, ClaimKeepsTheNameOrSaysWhyNot) {
  World w;
  w.start();
  w.store.set("me_name_taken", R"({"n":"ana","r":"x"})");
  auto claim = w.me.claimUsername(" @Ana ");
  base::drain();
  ASSERT_EQ(w.link.said("claim").at(0)["name"], "ana");
  w.link.hear(base::Json{{"dir", "claim"}, {"ok", true}});
  base::runUntil([&] { return claim.isDone(); });
  claim.result();
  EXPECT_EQ(w.me.username(), "ana");
  EXPECT_EQ(w.store.choice("me_name_taken"), "");
  EXPECT_EQ(w.events.back().first, "username_claimed");

  struct Case {
    base::Json reply;
    std::string message, reason;
  };
  const Case cases[] = {
      {{{"dir", "claim"}, {"ok", false}, {"err", "taken"}}, "@bob is taken.", "taken"},
      {{{"dir", "claim"}, {"ok", false}, {"err", "bad"}}, "That username can't be used.", "refused"},
      {{{"dir", "err"}, {"about", "claim"}, {"err", "Too many directory requests."}},
       "Too many directory requests.",
       "unreachable"},
  };
  for (const auto& c : cases) {
    auto refused = w.me.claimUsername("Bob");
    base::drain();
    w.link.hear(c.reply);
    base::runUntil([&] { return refused.isDone(); });
    EXPECT_EQ(failureOf(refused), c.message);
    EXPECT_EQ(w.events.back().second["reason"], c.reason);
  }
  EXPECT_EQ(w.me.username(), "ana");
}

TEST(Me, TheHelloReplyReconcilesLinksListingAndTheWatchList) {
  World w;
  w.store.set("me_links", R"({"github":"ana","x":"ana_x"})");
  w.store.set("me_listed", "on");
  w.store.set("me_dropped", "telegram,,discord");
  base::Json watch = base::Json::array();
  for (int i = 0; i < 401; ++i)
    watch.push_back("github:user" + std::to_string(i));
  w.store.set("me_watch", watch.dump());
  w.start();
  ASSERT_EQ(w.me.watched().size(), 401u);
  EXPECT_EQ(w.wants, std::vector<bool>{true});  // in use: the link is wanted at start
  ASSERT_EQ(w.link.said("hello").size(), 1u);   // and greeted without waking
  w.link.hear(base::Json{
      {"dir", "hello"},
      {"listed", false},
      {"links", {{{"p", "github"}, {"k", handleKey("github", "ana")}}, {{"p", "x"}, {"k", "other"}}}}});
  EXPECT_EQ(w.me.links(), (std::map<std::string, std::string>{{"github", "ana"}}));
  EXPECT_EQ(w.store.choice("me_links"), R"({"github":"ana"})");
  const auto unlinks = w.link.said("unlink");
  ASSERT_EQ(unlinks.size(), 2u);
  EXPECT_EQ(unlinks[0]["p"], "telegram");
  EXPECT_EQ(unlinks[1]["p"], "discord");
  EXPECT_EQ(w.store.choice("me_dropped"), "");
  ASSERT_EQ(w.link.said("listed").size(), 1u);
  EXPECT_EQ(w.link.said("listed")[0]["on"], true);
  const auto watches = w.link.said("watch");
  ASSERT_EQ(watches.size(), 2u);
  EXPECT_EQ(watches[0]["add"].size(), 400u);
  EXPECT_EQ(watches[1]["add"].size(), 1u);
  EXPECT_EQ(watches[0]["add"][0], handleKey("github", "user0"));

  // Without "links" every link goes.
  w.link.hear(base::Json{{"dir", "hello"}, {"listed", true}});
  EXPECT_TRUE(w.me.links().empty());
  EXPECT_EQ(w.store.choice("me_links"), "{}");
}

TEST(Me, AFirstLinkedAccountListsTheUserUnlessTheyChose) {
  World w;
  w.start();
  w.link.hear(base::Json{{"dir", "linked"}, {"p", "phone"}, {"handle", "+15555550100"}});
  EXPECT_TRUE(w.me.listed());
  ASSERT_EQ(w.link.said("listed").size(), 1u);
  EXPECT_EQ(w.store.choice("me_used"), "on");

  World chose;
  chose.start();
  chose.me.setListed(false);
  chose.link.hear(base::Json{{"dir", "linked"}, {"p", "github"}, {"handle", "ana"}});
  EXPECT_FALSE(chose.me.listed());
  EXPECT_EQ(chose.link.said("listed").size(), 1u);  // only the user's own choice
  EXPECT_EQ(chose.me.links().at("github"), "ana");
}

TEST(Me, SavedStateIsReadAsFarAsItReads) {
  World w;
  w.store.set("me_links", R"({"github":"ana"})");
  w.store.set("me_watch", R"(["github:bob","nocolon"])");
  w.store.set("me_joined", R"([{"p":"github","h":"bob","at":5,"seen":true}])");
  w.store.set("me_listed", "on");
  w.start();
  EXPECT_EQ(w.me.links().size(), 1u);
  EXPECT_TRUE(w.me.watched().empty());
  EXPECT_TRUE(w.me.joined().empty());
  EXPECT_FALSE(w.me.listed());

  World whole;
  whole.store.values = w.store.values;
  whole.store.set("me_watch", R"(["github:bob"])");
  whole.start();
  ASSERT_EQ(whole.me.joined().size(), 1u);
  EXPECT_TRUE(whole.me.joined()[0].seen);
  EXPECT_TRUE(whole.me.listed());
}

TEST(Me, PresenceModeTakesOnlyTheFourModes) {
  World w;
  w.store.set("me_presence", "asleep");
  w.start();
  EXPECT_EQ(w.me.presenceMode(), "online");
  w.me.setPresenceMode("asleep");
  EXPECT_EQ(w.store.choice("me_presence"), "asleep");
  w.me.setPresenceMode("busy");
  EXPECT_EQ(w.me.presenceMode(), "busy");
  EXPECT_EQ(w.modes.back(), "busy");
}

TEST(Me, ForgettingClearsHereAlsoWhenTheRelayIsSilent) {
  World w;
  w.store.set("me_links", R"({"github":"ana"})");
  w.store.set("me_used", "on");
  w.start();
  auto forgetting = w.me.forgetEverything();
  base::drain();
  w.clock.advance(base::Millis(8000));
  base::runUntil([&] { return forgetting.isDone(); });
  EXPECT_EQ(failureOf(forgetting), Me::kNoAnswer);
  EXPECT_TRUE(w.me.links().empty());
  EXPECT_EQ(w.store.choice("me_used"), "off");
}

TEST(Me, FollowingThePhoneAsksThePhone) {
  World w;
  w.attached = false;
  w.start();
  std::vector<base::Json> asked;
  bool reaches = false;
  auto following = w.me.followPhone([&](base::Json request) -> base::Task<base::Json> {
    asked.push_back(request);
    if (base::readString(request, "dir") == "listed")
      throw std::runtime_error("PlatformException(busy, Phone is busy, null)");
    co_return base::Json{{"ready", reaches}, {"links", {{"phone", "+15555550100"}}}, {"listed", true}};
  });
  base::runUntil([&] { return following.isDone(); });
  EXPECT_FALSE(w.me.ready());
  EXPECT_EQ(w.me.problem(), "Your phone can't reach the relay server right now.");
  EXPECT_TRUE(w.me.listed());
  EXPECT_EQ(w.me.links().at("phone"), "+15555550100");
  w.me.setListed(false);
  EXPECT_FALSE(w.me.listed());
  base::runUntil([&] { return w.me.listed(); });
  EXPECT_EQ(w.me.problem(), "Phone is busy");
  EXPECT_EQ(asked.back()["on"], false);
}

// Carrying the username when another relay greets.
struct Greeting : World {
  Greeting() {
    link.relay = "ws://other.test/hub";
    start();
    me.wake();
  }
  void hello() { link.hear(base::Json{{"dir", "hello"}}); }
  void answerName(base::Json reply) {
    base::runUntil([&] { return !link.said("name").empty(); });
    reply["dir"] = "name";
    link.hear(reply);
  }
};

TEST(MeGreeting, AtTheHomeHubAFirstGreetingOnlyNotesTheRelay) {
  Greeting g;
  g.link.relay = "ws://home.test/hub";
  g.hello();
  EXPECT_EQ(g.store.choice("me_relay"), "ws://home.test/hub");
  EXPECT_TRUE(g.link.said("name").empty());
}

TEST(MeGreeting, ElsewhereTheNameHeldAtHomeIsClaimedAgain) {
  Greeting g;
  g.store.set("me_username", "ana");
  g.hello();
  g.answerName({});
  base::runUntil([&] { return !g.link.said("claim").empty(); });
  EXPECT_EQ(g.link.said("claim")[0]["name"], "ana");
  g.link.hear(base::Json{{"dir", "claim"}, {"ok", false}, {"err", "taken"}});
  base::runUntil([&] { return !g.store.choice("me_relay").empty(); });
  EXPECT_EQ(g.me.username(), std::nullopt);
  EXPECT_EQ(g.me.nameTaken()->name, "ana");
  EXPECT_EQ(g.me.nameTaken()->relay, "ws://other.test/hub");
  EXPECT_EQ(base::parseJson(g.store.choice("me_names")).value(), (base::Json{{"ws://home.test/hub", "ana"}}));
}

TEST(MeGreeting, ANameClaimedDuringTheGreetingIsKept) {
  Greeting g;
  g.hello();
  base::runUntil([&] { return !g.link.said("name").empty(); });
  auto claiming = g.me.claimUsername("bo");
  base::runUntil([&] { return !g.link.said("claim").empty(); });
  g.link.hear(base::Json{{"dir", "claim"}, {"ok", true}});
  base::runUntil([&] { return claiming.isDone(); });
  g.answerName({});
  base::runUntil([&] { return !g.store.choice("me_relay").empty(); });
  EXPECT_EQ(g.me.username(), "bo");
  EXPECT_EQ(base::parseJson(g.store.choice("me_names")).value(), (base::Json{{"ws://other.test/hub", "bo"}}));
}

TEST(MeGreeting, ARelayWhereTheNameWasGivenUpClaimsNothing) {
  Greeting g;
  g.store.set("me_username", "ana");
  g.store.set("me_names_none", R"(["ws://other.test/hub"])");
  g.hello();
  g.answerName({});
  base::runUntil([&] { return !g.store.choice("me_relay").empty(); });
  EXPECT_TRUE(g.link.said("claim").empty());
  EXPECT_EQ(g.me.username(), std::nullopt);
  EXPECT_EQ(g.me.nameTaken(), std::nullopt);
}

TEST(MeGreeting, AHeldKeyMatchingNoKnownNameLeavesNoUsername) {
  Greeting g;
  g.store.set("me_username", "ana");
  g.hello();
  g.answerName({{"k", nameKeyOf("zed")}});
  base::runUntil([&] { return !g.store.choice("me_relay").empty(); });
  EXPECT_EQ(g.me.username(), std::nullopt);
  EXPECT_EQ(g.store.choice("me_name_taken"), "");

  Greeting checked;
  checked.hello();
  checked.answerName({{"k", nameKeyOf("zed")}, {"n", "Zed"}});
  base::runUntil([&] { return !checked.store.choice("me_relay").empty(); });
  EXPECT_EQ(checked.me.username(), "zed");
}

}  // namespace
}  // namespace me
