#include "app/desktop/start/desk_handover.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "base/failure.h"
#include "base/main_loop.h"

namespace desktop {
namespace {

const std::string kScalar(64, 'a');
const std::string kMine(64, 'b');

// A phone that speaks the handover's answers: the whole account before adoption, the refresh after.
class TestPhone : public HandoverPhone {
 public:
  bool reachable() const override { return up; }
  bool pairing() const override { return pairingNow; }
  bool offers(const std::string& capability) const override { return capability == "handover" && canHand; }
  base::Task<base::Json> handover(base::Json what) override {
    asked.push_back(what);
    if (failure) throw zelko::Failure(*failure);
    if (what.empty()) co_return adoption;
    co_return refreshAnswer;
  }
  void change() { notifyListeners(); }

  bool up = true, pairingNow = false, canHand = true;
  std::optional<std::string> failure;
  std::vector<base::Json> asked;
  base::Json adoption = {{"scalar", kScalar},
                         {"account", {{"m", kMine}, {"a", "0xabc"}}},
                         {"buddies", R"([{"i":"f1"}])"},
                         {"chats", base::Json::array()},
                         {"me", {{"id", "acct"}, {"u", "ada"}, {"n", "Ada"}, {"b", "Maths"}}}};
  base::Json refreshAnswer = {{"buddies", R"([{"i":"f1"},{"i":"f2"}])"},
                              {"account", {{"m", kMine}, {"a", "0xabc"}}},
                              {"me", {{"id", "acct"}, {"u", "ada"}, {"n", "Ada L"}, {"b", "Maths"}}}};
};

class OwnList : public HandoverOwn {
 public:
  std::string buddies() const override { return list; }
  base::Task<std::string> takeBuddies(std::string json) override {
    list = json;
    co_return list;
  }
  base::Task<void> takePhoneAccount(base::Json account) override {
    phoneAccount = account;
    co_return;
  }
  std::string list = R"([{"i":"f1"}])";
  base::Json phoneAccount;
};

class DeskHandoverTest : public ::testing::Test {
 protected:
  DeskHandoverTest() {
    sms.install(std::make_shared<core::MemoryCalls>());
    DeskHandover::state().set(HandoverState{});
    hooks.adopt = [this](std::filesystem::path folder, base::Json answer) -> base::Task<void> {
      adoptedIn = folder;
      adoptedWith = answer;
      co_return;
    };
    hooks.prefsWritten = [this]() -> base::Task<void> {
      log.push_back("prefs");
      co_return;
    };
    hooks.restart = [this]() -> base::Task<void> {
      log.push_back("restart");
      co_return;
    };
    hooks.secretKeep = [this](std::string name, std::string value) -> base::Task<void> {
      secrets[name] = value;
      co_return;
    };
    hooks.rereadMine = [this]() -> base::Task<void> {
      log.push_back("reread");
      co_return;
    };
    hooks.accountId = [] { return std::string("acct"); };
    hooks.knowsAccountKey = [this] { return knowsKey; };
    hooks.loadBuddies = [this](std::string json) { log.push_back("load " + json); };
    hooks.catchUpAgain = [this] { log.push_back("catch up"); };
    hooks.nowOfAccount = [this] { log.push_back("now of account"); };
  }
  void run(DeskHandover& handover, bool asked) {
    base::Task<void> pass = handover.pass(asked);
    base::drain();
    ASSERT_TRUE(pass.isDone());
    pass.result();
  }
  const HandoverState& now() { return DeskHandover::state().value(); }

  core::Sms sms;
  core::AppState state{sms};
  TestPhone phone;
  OwnList own;
  HandoverHooks hooks;
  base::FakeClock clock;
  std::filesystem::path adoptedIn;
  base::Json adoptedWith;
  std::map<std::string, std::string> secrets;
  std::vector<std::string> log;
  bool knowsKey = true;
};

TEST_F(DeskHandoverTest, BeforeAdoptionItWaitsForTheLinkAndForAPhoneThatCanHandOver) {
  DeskHandover handover(phone, nullptr, "/data/own", state, hooks, clock);
  phone.up = false;
  run(handover, false);
  EXPECT_EQ(now(), (HandoverState{"waiting", std::nullopt}));
  phone.up = true;
  phone.pairingNow = true;
  run(handover, false);
  EXPECT_EQ(now().phase, "waiting");
  phone.pairingNow = false;
  phone.canHand = false;
  run(handover, false);
  EXPECT_EQ(now().phase, "old");
  EXPECT_TRUE(phone.asked.empty());
}

TEST_F(DeskHandoverTest, AdoptionTakesTheAccountAndTheProfileAndRestarts) {
  DeskHandover handover(phone, nullptr, "/data/own", state, hooks, clock);
  run(handover, false);
  EXPECT_EQ(phone.asked, std::vector<base::Json>{base::Json::object()});
  EXPECT_EQ(adoptedIn, "/data/own");
  EXPECT_EQ(adoptedWith["scalar"], kScalar);
  EXPECT_EQ(state.choice("me_username", ""), "ada");
  EXPECT_EQ(state.choice("me_display", ""), "Ada");
  EXPECT_EQ(state.choice("me_bio", ""), "Maths");
  EXPECT_EQ(base::Json::parse(state.choice("me_from_phone", "")),
            (base::Json{{"me_username", "ada"}, {"me_display", "Ada"}, {"me_bio", "Maths"}}));
  EXPECT_EQ(now(), (HandoverState{"done", std::nullopt}));
  EXPECT_EQ(log, (std::vector<std::string>{"prefs", "restart"}));
}

TEST_F(DeskHandoverTest, AShortScalarNeverAdoptsAndAFailureShowsWithoutItsClassName) {
  DeskHandover handover(phone, nullptr, "/data/own", state, hooks, clock);
  phone.adoption["scalar"] = std::string(63, 'a');
  run(handover, false);
  EXPECT_EQ(now(), (HandoverState{"failed", std::string(DeskHandover::kNotHandedOver)}));
  EXPECT_TRUE(adoptedIn.empty());
  EXPECT_EQ(state.choice("me_username", ""), "");
  EXPECT_TRUE(log.empty());
  phone.failure = "FormatException(line 1): Unexpected end of input";
  run(handover, true);
  EXPECT_EQ(now(), (HandoverState{"failed", std::string("Unexpected end of input")}));
}

TEST_F(DeskHandoverTest, AdoptedItRefreshesAtMostEveryFiveMinutesUnlessAsked) {
  DeskHandover handover(phone, &own, "/data/own", state, hooks, clock);
  state.set("hub_device", "dev1");
  handover.install();
  EXPECT_EQ(now().phase, "done");
  base::runUntilDone(DeskHandover::ask()());
  ASSERT_EQ(phone.asked.size(), 1u);
  EXPECT_EQ(phone.asked[0],
            (base::Json{{"only", "buddies"}, {"buddies", R"([{"i":"f1"}])"}, {"hd", "dev1"}}));
  EXPECT_EQ(own.list, R"([{"i":"f1"},{"i":"f2"}])");
  EXPECT_EQ(own.phoneAccount, phone.refreshAnswer["account"]);
  EXPECT_EQ(secrets["account_mine"], kMine);
  // A new friend while the key was known: friends messaging catches up again.
  EXPECT_EQ(log, (std::vector<std::string>{R"(load [{"i":"f1"},{"i":"f2"}])", "reread", "catch up"}));
  clock.advance(std::chrono::minutes(2));
  phone.change();
  base::drain();
  EXPECT_EQ(phone.asked.size(), 1u);
  base::runUntilDone(DeskHandover::ask()());
  EXPECT_EQ(phone.asked.size(), 2u);
  clock.advance(std::chrono::minutes(6));
  base::drain();
  EXPECT_EQ(phone.asked.size(), 3u);
  EXPECT_EQ(now().phase, "done");
}

TEST_F(DeskHandoverTest, AnotherAccountsProfileAndKeyAreLeftAlone) {
  // The account key arrives with the re-read: friends messaging hears the account is here now.
  hooks.rereadMine = [this]() -> base::Task<void> {
    knowsKey = true;
    log.push_back("reread");
    co_return;
  };
  DeskHandover handover(phone, &own, "/data/own", state, hooks, clock);
  knowsKey = false;
  phone.refreshAnswer["me"]["id"] = "someone else";
  run(handover, true);
  EXPECT_TRUE(secrets.empty());
  EXPECT_EQ(state.choice("me_display", ""), "");
  EXPECT_EQ(log.back(), R"(load [{"i":"f1"},{"i":"f2"}])");
  phone.refreshAnswer["me"]["id"] = "acct";
  phone.refreshAnswer["account"] = {{"a", ""}};
  log.clear();
  run(handover, true);
  EXPECT_EQ(secrets["account_mine"], "");
  EXPECT_EQ(state.choice("me_display", ""), "Ada L");
  EXPECT_EQ(log.back(), "now of account");
}

TEST_F(DeskHandoverTest, OnlyMissingKeepsWhatTheUserChangedOrCleared) {
  takeMe(state, base::Json{{"u", "ada"}, {"n", "Ada"}, {"b", "Maths"}});
  state.set("me_bio", "");
  state.set("me_display", "Countess");
  takeMe(state, base::Json{{"u", "ada"}, {"n", "Ada L"}, {"b", "Maths"}}, true);
  EXPECT_EQ(state.choice("me_bio", ""), "");
  EXPECT_EQ(state.choice("me_display", ""), "Countess");
  takeMe(state, base::Json{{"b", "Engines"}}, true);
  EXPECT_EQ(state.choice("me_bio", ""), "Engines");
  takeMe(state, base::Json("not a map"));
  EXPECT_EQ(state.choice("me_username", ""), "ada");
}

TEST(DeskHandoverText, ClassNamesGoAndFriendIdsAreRead) {
  const std::pair<const char*, const char*> cases[] = {{"FormatException: bad", "bad"},
                                                       {"StateError(closed): gone", "gone"},
                                                       {"Error:x", "x"},
                                                       {"Some failure: kept", "Some failure: kept"},
                                                       {"MyErrorX: kept", "MyErrorX: kept"}};
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(handoverProblem(text), shown) << text;
  EXPECT_EQ(friendIds(R"([{"i":"a"},{"i":2},{"x":"b"},"c",{"i":"d"}])"), (std::set<std::string>{"a", "d"}));
  EXPECT_TRUE(friendIds("not json").empty());
  EXPECT_TRUE(friendIds(R"({"i":"a"})").empty());
}

}  // namespace
}  // namespace desktop
