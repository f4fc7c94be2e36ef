#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/chat_settings/chat_people.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_model.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"
#include "app/people/ui/safety_number/safety_number.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/semantics.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

constexpr const char* kAnnKey = "02b7e0a1c3f1d9c2e5a4b6c8d0e2f4a6b8c0d2e4f6a8b0c2d4e6f8a0b2c4d6e8f0";

people::Buddy annBuddy() {
  return {"a1", "ann", "Ann", "", "yes", "ok", kAnnKey};
}

class FakePeople : public ChatPeople, public core::Notifier {
 public:
  std::optional<people::Buddy> standingFor(std::string_view address) const override {
    return friendRecord && usernameOf(address) == friendRecord->username ? friendRecord : std::nullopt;
  }
  std::optional<people::Buddy> blockedFor(std::string_view address) const override {
    return blockedRecord && usernameOf(address) == blockedRecord->username ? blockedRecord : std::nullopt;
  }
  bool knowsOwnIdentity() const override { return ownIdentity; }
  bool friendsAvailable() const override { return available; }
  base::Task<void> addFriend(std::string address) override { return call("add " + address); }
  base::Task<void> acceptFriend(std::string address) override { return call("accept " + address); }
  base::Task<void> removeFriend(std::string address) override { return call("remove " + address); }
  core::Notifier::Listening listen(std::function<void()> changed) override {
    return Notifier::listen(std::move(changed));
  }
  void changed() { notifyListeners(); }
  base::Task<void> call(std::string what) {
    calls.push_back(what);
    if (refuse) throw zelko::Failure("The relay is not answering");
    co_return;
  }

  std::optional<people::Buddy> friendRecord, blockedRecord;
  bool ownIdentity = true, available = true, refuse = false;
  std::vector<std::string> calls;
};

core::Person ann() {
  return core::Person{"@ann", std::string("Ann"), std::nullopt, std::nullopt};
}

struct Page {
  explicit Page(Json e2e, bool standalone = false) {
    sms.install(calls);
    sms.setStandalone(standalone);
    calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
    e2e["address"] = "@ann";
    calls->answer("e2e", e2e);
  }
  std::unique_ptr<ChatSettingsModel> model() {
    auto m = std::make_unique<ChatSettingsModel>(sms, state, 7, std::vector<core::Person>{ann()});
    m->usePeople(fake);
    m->onToast = [this](std::string text, bool danger) { toasts.push_back((danger ? "!" : "") + text); };
    base::drain();
    return m;
  }
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls =
      std::make_shared<core::MemoryCalls>(core::CallsKind::phoneChannel);
  core::AppState state;
  FakePeople fake;
  std::vector<std::string> toasts;
};

TEST(ChatFriend, TitleDetailAndIconByStanding) {
  struct Case {
    Json e2e;
    bool standalone;
    std::string title, detail, icon;
  };
  const std::vector<Case> cases{
      {{{"state", "on"}, {"friend", "yes"}},
       false,
       "Friends",
       "What you write to Ann goes over the internet, encrypted, and as a text only where it can't. Tap to "
       "stop "
       "being friends.",
       "user-check"},
      {{{"state", "on"}, {"friend", "yes"}},
       true,
       "Friends",
       "What you write to Ann goes over the internet, sealed end to end. Tap to stop being friends.",
       "user-check"},
      {{{"state", "none"}, {"friend", "invited"}},
       false,
       "Accept friend request",
       "Ann asked. Friends chat over the internet, encrypted, not by text.",
       "user-plus"},
      {{{"state", "none"}, {"friend", "want"}},
       false,
       "Friend request sent",
       "Waiting for Ann to accept. Tap to take it back.",
       "user-plus"},
      {{{"state", "on"}, {"friend", "asked"}},
       false,
       "Friend request sent",
       "Waiting for Ann to accept. Tap to take it back.",
       "user-plus"},
      {{{"state", "on"}},
       false,
       "Add friend",
       "Ann has Corvel too. Friends chat over the internet, encrypted, not by text.",
       "user-plus"},
  };
  for (const auto& c : cases) {
    Page page(c.e2e, c.standalone);
    auto model = page.model();
    EXPECT_TRUE(model->showsFriendRow()) << c.e2e.dump();
    EXPECT_EQ(model->friendTitle(), c.title) << c.e2e.dump();
    EXPECT_EQ(model->friendDetail(), c.detail) << c.e2e.dump();
    EXPECT_EQ(model->friendIcon(), c.icon) << c.e2e.dump();
  }
}

TEST(ChatFriend, WhenTheFriendRowAndThePrivacySectionShow) {
  struct Case {
    const char* what;
    Json e2e;
    bool paired, standalone, available, friendRecord, blockedRecord;
    bool row, privacy;
  };
  const std::vector<Case> cases{
      {"standing shown", {{"friend", "asked"}}, false, false, false, false, false, true, true},
      {"blocked hides the row", {{"friend", "asked"}}, false, false, true, false, true, false, true},
      {"paired never shows it",
       {{"state", "on"}, {"friend", "yes"}},
       true,
       false,
       true,
       false,
       false,
       false,
       true},
      {"sealed, service here", {{"state", "on"}}, false, false, true, false, false, true, true},
      {"offerable, service here", {{"hasZelko", true}}, false, false, true, false, false, true, true},
      {"declined offer",
       {{"hasZelko", true}, {"declined", true}},
       false,
       false,
       true,
       false,
       false,
       false,
       true},
      {"no service, no standing", {{"state", "on"}}, false, false, false, false, false, false, true},
      {"standalone, nothing", {{"state", "none"}}, false, true, false, false, false, false, false},
      {"standalone, friend record", {{"state", "none"}}, false, true, false, true, false, false, true},
      {"standalone, blocked record", {{"state", "none"}}, false, true, false, false, true, false, true},
      {"standalone, friend row", {{"state", "on"}}, false, true, true, false, false, true, true},
  };
  for (const auto& c : cases) {
    Page page(c.e2e, c.standalone);
    if (c.paired) {
      page.calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link);
      page.sms.install(page.calls);
      auto e2e = c.e2e;
      e2e["address"] = "@ann";
      page.calls->answer("e2e", e2e);
      page.calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
    }
    page.fake.available = c.available;
    if (c.friendRecord) page.fake.friendRecord = annBuddy();
    if (c.blockedRecord) page.fake.blockedRecord = annBuddy();
    auto model = page.model();
    EXPECT_EQ(model->showsFriendRow(), c.row) << c.what;
    EXPECT_EQ(model->showsPrivacy(), c.privacy) << c.what;
  }
}

TEST(ChatFriend, AddingAndAcceptingToastAndReload) {
  struct Case {
    const char* standing;
    std::string call, toast;
  };
  const std::vector<Case> cases{{"", "add @ann", "Friend request sent to Ann"},
                                {"invited", "accept @ann", "You and Ann are friends"}};
  for (const auto& c : cases) {
    Page page(Json{{"state", "on"}, {"friend", c.standing}});
    auto model = page.model();
    page.calls->answer("e2e", Json{{"address", "@ann"}, {"state", "on"}, {"friend", "yes"}});
    EXPECT_FALSE(model->befriend());
    base::drain();
    EXPECT_EQ(page.fake.calls, std::vector<std::string>{c.call});
    EXPECT_EQ(page.toasts, std::vector<std::string>{c.toast});
    EXPECT_EQ(model->friendTitle(), "Friends") << "the reload brings the new standing";
  }
}

TEST(ChatFriend, AnyOtherStandingAsksBeforeRemoving) {
  struct Case {
    Json e2e;
    bool standalone;
    std::string title, choice;
  };
  const std::vector<Case> cases{
      {{{"state", "on"}, {"friend", "yes"}},
       false,
       "Stop being friends with Ann? What you write to them goes as a text again.",
       "Remove friend"},
      {{{"state", "on"}, {"friend", "yes"}}, true, "Stop being friends with Ann?", "Remove friend"},
      {{{"state", "none"}, {"friend", "yes"}}, false, "Take back the friend request to Ann?", "Take back"},
      {{{"friend", "want"}}, false, "Take back the friend request to Ann?", "Take back"},
  };
  for (const auto& c : cases) {
    Page page(c.e2e, c.standalone);
    auto model = page.model();
    auto sheet = model->befriend();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, c.title);
    ASSERT_EQ(sheet->choices.size(), 1u);
    EXPECT_EQ(sheet->choices[0].label, c.choice);
    EXPECT_EQ(sheet->choices[0].icon, "user-round");
    EXPECT_TRUE(sheet->choices[0].destructive);
    EXPECT_TRUE(page.fake.calls.empty()) << "nothing happens before the choice";
    sheet->choices[0].action();
    base::drain();
    EXPECT_EQ(page.fake.calls, std::vector<std::string>{"remove @ann"});
    EXPECT_TRUE(page.toasts.empty());
  }
}

TEST(ChatFriend, ARefusedCallSaysWhyAndKeepsTheStoredStanding) {
  Page page(Json{{"state", "on"}});
  auto model = page.model();
  page.fake.refuse = true;
  page.calls->answer("e2e", Json{{"address", "@ann"}, {"state", "on"}, {"friend", "yes"}});
  model->befriend();
  base::drain();
  EXPECT_EQ(page.toasts,
            std::vector<std::string>{"!Couldn't send the friend request: The relay is not answering"});
  EXPECT_EQ(model->friendTitle(), "Add friend") << "no reload after a refusal";
}

TEST(ChatFriend, TheAbsentServiceKnowsNobody) {
  auto& none = ChatPeople::absent();
  EXPECT_FALSE(none.standingFor("@ann"));
  EXPECT_FALSE(none.blockedFor("@ann"));
  EXPECT_FALSE(none.knowsOwnIdentity());
  EXPECT_FALSE(none.friendsAvailable());
  EXPECT_EQ(usernameOf(" @Ann "), "ann");
  EXPECT_EQ(usernameOf("+15550101"), "");
}

class PeopleServiceFake : public people::PeopleService {
 public:
  bool available() const override { return true; }
  std::vector<people::Buddy> friends() const override { return friendList; }
  std::vector<people::Buddy> blocked() const override { return blockedList; }
  std::vector<people::Buddy> friendList, blockedList;
};

TEST(ChatFriend, ThePeopleServiceAnswersByUsername) {
  PeopleServiceFake service;
  auto bo = annBuddy();
  bo.username = "Bo";
  service.friendList = {annBuddy()};
  service.blockedList = {bo};
  ServiceChatPeople chat(&service);
  EXPECT_EQ(chat.standingFor("@ANN")->id, "a1");
  EXPECT_FALSE(chat.standingFor("ann")) << "only an @ address names a username";
  EXPECT_TRUE(chat.blockedFor("@bo"));
  EXPECT_FALSE(chat.blockedFor("@ann"));
  EXPECT_TRUE(chat.knowsOwnIdentity());
  EXPECT_FALSE(chat.friendsAvailable()) << "no friendship calls until the friends service is given";
  int heard = 0;
  auto listening = chat.listen([&] { ++heard; });
  service.changed();
  EXPECT_EQ(heard, 1);
}

class ChatFriendScreenTest : public ::testing::Test {
 protected:
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  ui::Child screen() {
    auto page = std::make_shared<ChatSettingsScreen>(sms, state, 7, std::vector<core::Person>{ann()});
    page->chatPeople = &fake;
    return settings::testing::themed(page);
  }
  void SetUp() override {
    sms.install(calls);
    calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
    calls->answer("e2e", Json{{"address", "@ann"}, {"state", "on"}, {"friend", "yes"}});
  }
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls =
      std::make_shared<core::MemoryCalls>(core::CallsKind::phoneChannel);
  core::AppState state;
  FakePeople fake;
};

TEST_F(ChatFriendScreenTest, AFriendHasSafetyNumberAndBlockAndABlockTurnsThemIntoUnblock) {
  fake.friendRecord = annBuddy();
  ui::Harness h({480, 1500});
  h.pump(screen());
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("chat-settings-avatar")).found());
  EXPECT_TRUE(h.byText("Friend · encrypted").found());
  ASSERT_TRUE(h.byKey(ui::Key("chat-friend")).found());
  EXPECT_TRUE(h.byText("Friends").found());
  ASSERT_TRUE(h.byKey(ui::Key("chat-safety-number")).found());
  EXPECT_TRUE(h.byText("Compare it with Ann to be sure nobody is in the middle.").found());
  ASSERT_TRUE(h.byKey(ui::Key("chat-block")).found());
  EXPECT_FALSE(h.byKey(ui::Key("chat-unblock")).found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_friend.png"));

  // The friend row asks before removing.
  h.tap(h.byKey(ui::Key("chat-friend")));
  settle(h);
  ASSERT_TRUE(h.byText("Remove friend").found());
  h.tap(h.byText("Remove friend"));
  settle(h);
  EXPECT_EQ(fake.calls, std::vector<std::string>{"remove @ann"});

  // A verified mark for the friend's key shows.
  people::setSafetyVerified(state, "a1", kAnnKey, true);
  fake.changed();
  settle(h);
  EXPECT_TRUE(h.byText("Verified: you compared it with Ann.").found());

  // "Block" asks first.
  h.tap(h.byKey(ui::Key("chat-block")));
  settle(h);
  EXPECT_TRUE(h.byText("Block").size() >= 2u) << "the sheet's own Block choice";

  // The people service now says blocked: its listener reloads the page.
  fake.friendRecord.reset();
  fake.blockedRecord = annBuddy();
  fake.changed();
  ui::Harness after({480, 1500});
  after.pump(screen());
  settle(after);
  EXPECT_FALSE(after.byKey(ui::Key("chat-safety-number")).found());
  EXPECT_FALSE(after.byKey(ui::Key("chat-block")).found());
  EXPECT_FALSE(after.byKey(ui::Key("chat-friend")).found()) << "a blocked person has no friend row";
  ASSERT_TRUE(after.byKey(ui::Key("chat-unblock")).found());
  EXPECT_TRUE(
      after.byText("You blocked Ann: their friend requests and messages to you are dropped.").found());
  ASSERT_TRUE(after.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_blocked.png"));
}

TEST_F(ChatFriendScreenTest, NoSafetyNumberWithoutTheOwnIdentityAndNoPressWithoutFriendship) {
  fake.friendRecord = annBuddy();
  fake.ownIdentity = false;
  fake.available = false;
  ui::Harness h({480, 1500});
  h.pump(screen());
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("chat-safety-number")).found());
  EXPECT_TRUE(h.byKey(ui::Key("chat-block")).found());
  ASSERT_TRUE(h.byKey(ui::Key("chat-friend")).found());
  h.tap(h.byKey(ui::Key("chat-friend")));
  settle(h);
  EXPECT_FALSE(h.byText("Remove friend").found()) << "the row only tells the standing";
}

TEST_F(ChatFriendScreenTest, ThePreviewWearsTheBackgroundAndIsNamedForScreenReaders) {
  state.set("bubble_7", "indigo");
  ui::Harness h({480, 1500});
  h.pump(screen());
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("chat-background-preview")).found());
  h.root().semantics().update(*h.root().rootElement());
  EXPECT_NE(h.root().semantics().findByLabel("Preview: Same as every chat"), nullptr);
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_preview.png"));
}

}  // namespace
}  // namespace doviridaz
