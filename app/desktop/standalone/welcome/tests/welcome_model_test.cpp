#include "app/desktop/standalone/welcome/welcome_model.h"

#include <gtest/gtest.h>

#include "app/desktop/standalone/welcome/tests/fake_welcome_profile.h"
#include "base/main_loop.h"

namespace desktop {
namespace {

using testing::FakeWelcomeProfile;

TEST(WelcomeNote, EachNoteHasItsTextAndAnythingElseNone) {
  EXPECT_EQ(welcomeNote("signed-out"),
            "You're signed out, and everything of your account was deleted from this device.");
  EXPECT_EQ(welcomeNote("deleted"), "Your account was deleted, from Corvel's server and from this device.");
  EXPECT_TRUE(welcomeNote("removed")->starts_with("This device was removed from your account"));
  EXPECT_TRUE(welcomeNote("lost")->ends_with("Sign in again with your username and password."));
  for (const char* other : {"", "Signed-out", "wiped", " deleted"})
    EXPECT_FALSE(welcomeNote(other)) << other;
}

class WelcomeFlowTest : public ::testing::Test {
 protected:
  std::shared_ptr<WelcomeFlow> make() {
    WelcomeFlow::Hooks hooks;
    hooks.shown = [this] { return shown; };
    hooks.changed = [this] { ++changes; };
    hooks.toast = [this](std::string text) { toasts.push_back(text); };
    hooks.showWords = [this](net::AccountDraft draft) { words = draft.words; };
    hooks.done = [this] { ++dones; };
    hooks.record = [this](std::string event, base::OrderedJson properties) {
      events.push_back(event + " " + properties.dump());
    };
    return std::make_shared<WelcomeFlow>(profile, std::move(hooks));
  }
  void go(const std::shared_ptr<WelcomeFlow>& flow, const std::string& typed) {
    base::Task<void> running = flow->go(typed);
    base::drain();
    ASSERT_TRUE(running.isDone());
  }

  FakeWelcomeProfile profile;
  bool shown = true;
  int changes = 0, dones = 0;
  std::vector<std::string> toasts, events;
  std::optional<net::Words> words;
};

TEST_F(WelcomeFlowTest, ABadNameIsToldTheRuleAndNeverReachesTheNetwork) {
  auto flow = make();
  for (const char* typed : {"ab", "a..b", "_ada", ".ada", "abcdefghijklmnopqrstu"}) {
    go(flow, typed);
    EXPECT_EQ(flow->error(), WelcomeFlow::kRule);
    EXPECT_FALSE(flow->busy());
  }
  EXPECT_TRUE(profile.claims.empty());
  EXPECT_EQ(events.back(), R"(signup_stopped {"at":"username","reason":"not_a_username"})");
}

TEST_F(WelcomeFlowTest, ATidiedNameIsClaimedTheAccountMadeAndTheWordsShown) {
  auto flow = make();
  go(flow, "  @Ada_L ");
  EXPECT_EQ(profile.claims, std::vector<std::string>{"ada_l"});
  EXPECT_EQ(profile.display, "ada_l");
  EXPECT_EQ(profile.creates, 1);
  EXPECT_TRUE(words.has_value());
  EXPECT_EQ(dones, 1);
  EXPECT_TRUE(toasts.empty());
  // The label stays busy: the home replaces the welcome.
  EXPECT_EQ(flow->busy(), WelcomeFlow::kCreating);
  EXPECT_FALSE(flow->mainEnabled());
  EXPECT_FALSE(flow->signInEnabled());
  EXPECT_EQ(events, (std::vector<std::string>{"signup_tried {}", R"(signup_done {"account":true})"}));
}

TEST_F(WelcomeFlowTest, AKeptDisplayNameStays) {
  profile.display = "Ada Lovelace";
  auto flow = make();
  go(flow, "ada");
  EXPECT_EQ(profile.display, "Ada Lovelace");
}

TEST_F(WelcomeFlowTest, ARefusedClaimShowsItsSentenceAndReturnsToIdle) {
  profile.claimRefusal = "ada is taken.";
  auto flow = make();
  go(flow, "ada");
  EXPECT_EQ(flow->error(), "ada is taken.");
  EXPECT_FALSE(flow->busy());
  EXPECT_EQ(profile.creates, 0);
  EXPECT_EQ(dones, 0);
}

TEST_F(WelcomeFlowTest, AnAccountThatCannotBeMadeIsAToastAndTheAppGoesOn) {
  struct Case {
    std::optional<std::string> refusal;
    bool breaks;
    std::string toast, reason;
  };
  const Case cases[] = {
      {"Your account was made, but this device couldn't be added to it just now.", false,
       "Your account was made, but this device couldn't be added to it just now.", "refused"},
      {std::nullopt, true, WelcomeFlow::kNotMade, "failed"}};
  for (const auto& c : cases) {
    profile.name.reset();
    profile.creates = 0;
    profile.accountRefusal = c.refusal;
    profile.accountBreaks = c.breaks;
    toasts.clear();
    events.clear();
    dones = 0;
    auto flow = make();
    go(flow, "ada");
    EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
    EXPECT_FALSE(words.has_value());
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(events[1], R"(signup_stopped {"at":"account","reason":")" + c.reason + R"("})");
    EXPECT_EQ(events[2], R"(signup_done {"account":false})");
  }
}

TEST_F(WelcomeFlowTest, AfterTheScreenWentOnlyTheWordsOfAMadeAccountShow) {
  profile.accountRefusal = "No.";
  auto flow = make();
  shown = false;
  go(flow, "ada");
  EXPECT_TRUE(toasts.empty());
  EXPECT_EQ(dones, 0);
  EXPECT_EQ(profile.creates, 1);
  profile.accountRefusal.reset();
  profile.name.reset();
  auto again = make();
  go(again, "ada");
  EXPECT_TRUE(words.has_value());
  EXPECT_EQ(dones, 0);
}

TEST_F(WelcomeFlowTest, TheMainButtonWaitsForTheGreeting) {
  auto flow = make();
  EXPECT_EQ(flow->mainLabel(), "Connecting\u2026");
  EXPECT_FALSE(flow->mainEnabled());
  profile.hello = true;
  EXPECT_EQ(flow->mainLabel(), "Continue");
  EXPECT_TRUE(flow->mainEnabled());
  EXPECT_TRUE(flow->signInShown());
  profile.address = "0x1";
  EXPECT_FALSE(flow->signInShown());
}

}  // namespace
}  // namespace desktop
