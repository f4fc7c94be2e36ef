#include "app/desktop/notices/desk_notices.h"

#include <gtest/gtest.h>

#include "app/desktop/notices/gio_notifier.h"

namespace desktop {
namespace {

struct Posted {
  std::string key, title, body;
  bool operator==(const Posted&) const = default;
};

class RecordingNotifier : public Notifier {
 public:
  std::vector<Posted> posted;
  std::vector<std::string> removed;
  bool failing = false;
  bool post(const std::string& key, const std::string& title, const std::string& body) override {
    if (failing) throw std::runtime_error("no notices");
    posted.push_back({key, title, body});
    return true;
  }
  void remove(const std::string& key) override {
    if (failing) throw std::runtime_error("no notices");
    removed.push_back(key);
  }
};

class FakeShell : public ShellDoor {
 public:
  bool isMounted = true;
  int homes = 0;
  std::vector<std::pair<std::int64_t, std::size_t>> opened;
  bool mounted() const override { return isMounted; }
  void home() override { ++homes; }
  void openThread(std::int64_t thread, std::vector<core::Person> people) override {
    opened.emplace_back(thread, people.size());
  }
};

class DeskNoticesTest : public ::testing::Test {
 protected:
  std::shared_ptr<DeskNotices> make() {
    DeskNotices::Hooks hooks;
    hooks.notifier = &notifier_;
    hooks.previewAllowed = [this] { return preview_; };
    hooks.alert = [this] { ++alerts_; };
    hooks.shell = [this]() -> ShellDoor* { return shellThere_ ? &shell_ : nullptr; };
    hooks.people = [](std::int64_t) -> base::Task<std::vector<core::Person>> {
      co_return std::vector<core::Person>{core::Person{"+100", {}, {}, {}}};
    };
    return std::make_shared<DeskNotices>(std::move(hooks), clock_);
  }

  base::FakeClock clock_;
  RecordingNotifier notifier_;
  FakeShell shell_;
  bool shellThere_ = true;
  bool preview_ = true;
  int alerts_ = 0;
};

TEST_F(DeskNoticesTest, TheAlertSoundsAtMostEveryTwoSeconds) {
  auto notices = make();
  const base::Json event{{"thread", 3}, {"who", "Ana"}, {"body", "hi"}};
  notices->friendMessage(event);
  clock_.advance(base::Millis(1500));
  notices->friendMessage(event);
  EXPECT_EQ(alerts_, 1);
  clock_.advance(base::Millis(1000));
  notices->friendMessage(event);
  EXPECT_EQ(alerts_, 2);
  EXPECT_EQ(notifier_.posted.size(), 3u);
  notices->friendMessage({{"who", "Ana"}, {"body", "no thread"}});
  notices->friendMessage({{"thread", "3"}, {"body", "thread as text"}});
  EXPECT_EQ(notifier_.posted.size(), 3u);
  EXPECT_EQ(alerts_, 2);
}

TEST_F(DeskNoticesTest, BodiesFollowTheLinesAndThePreviewSetting) {
  struct Case {
    base::Json event;
    bool preview;
    std::string body;
  };
  const base::Json six = base::Json::array({{{"body", "1"}},
                                            {{"body", "2"}},
                                            {{"body", " 3 "}},
                                            {{"body", "   "}},
                                            {{"body", 5}},
                                            {{"body", "6"}}});
  const Case cases[] = {
      {{{"thread", 1}, {"lines", six}}, true, "3\n5\n6"},
      {{{"thread", 1}, {"lines", six}}, false, "New message"},
      {{{"thread", 1}, {"lines", {{{"body", " "}}, {{"nobody", 1}}}}}, true, "New message"},
      {{{"thread", 1}}, true, "New message"},
      {{{"thread", 1}, {"lines", base::Json::array()}, {"body", "only"}}, true, "only"},
      {{{"thread", 1.9}, {"body", "one"}}, true, "one"},
  };
  for (const Case& c : cases) {
    preview_ = c.preview;
    notifier_.posted.clear();
    auto notices = make();
    notices->friendMessage(c.event);
    ASSERT_EQ(notifier_.posted.size(), 1u) << c.event.dump();
    EXPECT_EQ(notifier_.posted[0], (Posted{"chat:1", "", c.body})) << c.event.dump();
  }
}

TEST_F(DeskNoticesTest, UnreadConversationsAndReadsWithoutAlert) {
  auto notices = make();
  core::Conversation conversation;
  conversation.id = 42;
  conversation.name = "Team";
  conversation.snippet = "see you";
  notices->text(conversation);
  EXPECT_EQ(notifier_.posted.at(0), (Posted{"chat:42", "Team", "see you"}));
  EXPECT_EQ(alerts_, 0);
  notices->read(42);
  EXPECT_EQ(notifier_.removed, std::vector<std::string>{"chat:42"});
  notifier_.failing = true;
  notices->text(conversation);
  notices->read(42);
}

TEST(DeskNoticesKeys, ThreadOfReadsOnlyChatKeys) {
  EXPECT_EQ(DeskNotices::threadOf(DeskNotices::keyOf(12)), 12);
  EXPECT_EQ(DeskNotices::threadOf("chat:-2000000005"), -2000000005);
  for (const char* key : {"chat:", "chat:12a", "chat: 12", "note:12", "chat:1.5", "12"})
    EXPECT_FALSE(DeskNotices::threadOf(key)) << key;
}

TEST_F(DeskNoticesTest, APressedNoticeOpensItsThreadOnceTheWindowIsThere) {
  auto notices = make();
  shellThere_ = false;
  notices->pressed("chat:7");
  clock_.advance(base::Millis(1000));
  EXPECT_TRUE(shell_.opened.empty());
  shellThere_ = true;
  clock_.advance(base::Millis(200));
  ASSERT_TRUE(base::runUntil([&] { return !shell_.opened.empty(); }));
  EXPECT_EQ(shell_.opened[0], (std::pair<std::int64_t, std::size_t>{7, 1}));
  EXPECT_EQ(shell_.homes, 1);
  notices->pressed("other:7");
}

TEST_F(DeskNoticesTest, OpeningGivesUpSilentlyAfterThirtySeconds) {
  auto notices = make();
  shellThere_ = false;
  auto opening = notices->openInShell(7);
  clock_.advance(base::Millis(200 * DeskNotices::kShellWaits));
  base::runUntilDone(opening);
  shellThere_ = true;
  clock_.advance(base::Millis(1000));
  base::drain();
  EXPECT_TRUE(shell_.opened.empty());
}

TEST_F(DeskNoticesTest, PublishedHooksReachTheCurrentNotices) {
  DeskNotices::reportFriend({{"thread", 1}, {"body", "lost"}});
  auto notices = make();
  DeskNotices::use(notices);
  DeskNotices::reportFriend({{"thread", 1}, {"body", "kept"}});
  DeskNotices::reportRead(1);
  DeskNotices::use(nullptr);
  EXPECT_EQ(notifier_.posted.size(), 1u);
  EXPECT_EQ(notifier_.removed.size(), 1u);
}

TEST(GioNotifier, PayloadAndPressedNotice) {
  const NoticePayload payload = GioNotifier::payloadOf("chat:9", "Ana", "hi");
  EXPECT_EQ(payload.title, "Ana");
  EXPECT_EQ(payload.body, "hi");
  EXPECT_EQ(payload.action, "app.notice-opened");
  EXPECT_EQ(payload.target, "chat:9");

  GApplication* application = g_application_new("org.corvel.NoticeTest", G_APPLICATION_NON_UNIQUE);
  std::vector<std::string> pressed;
  {
    GioNotifier notifier(application, [&](const std::string& key) { pressed.push_back(key); });
    // Not registered: nothing to hand the notice to.
    EXPECT_FALSE(notifier.post("chat:9", "Ana", "hi"));
    // Without a session bus the application registers on its own, which is all the pressed path needs.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvel-notice-bus", 1);
    ASSERT_TRUE(g_application_register(application, nullptr, nullptr));
    EXPECT_FALSE(notifier.post("chat:9", "Ana", "hi"));
    notifier.remove("chat:9");
    g_action_group_activate_action(G_ACTION_GROUP(application), GioNotifier::kActionName,
                                   g_variant_new_string("chat:9"));
  }
  EXPECT_EQ(pressed, std::vector<std::string>{"chat:9"});
  EXPECT_FALSE(g_action_map_lookup_action(G_ACTION_MAP(application), GioNotifier::kActionName));
  g_object_unref(application);
}

}  // namespace
}  // namespace desktop
