#include "app/people/ui/blocking/blocking.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/ui/contacts/contacts_screen.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"

namespace people {
namespace {

namespace ui = engine::ui;

TEST(BlockKey, LastTenDigits) {
  EXPECT_EQ(blockKey("+1 (555) 123-4567"), blockKey("5551234567"));
  EXPECT_NE(blockKey("555-1234"), blockKey("1555-1234"));
}

class BlockingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link,
                                                std::set<std::string>{"setBlocked", "searchContacts"});
    core::Sms::instance().install(calls);
    core::shellPages() = core::ShellPages{};
    offerContactsToTheShell();
    calls->answer("searchContacts", base::Json::array({{{"address", "+15551234567"}, {"name", "Ann Lee"}}}));
    calls->on("setBlocked", [this](const base::Json& args) -> base::Json {
      changes.push_back(args.dump());
      return nullptr;
    });
  }
  void TearDown() override {
    core::shellPages() = core::ShellPages{};
    contactsSeams() = ContactsSeams{};
  }
  void start() {
    ui::MediaData media;
    media.size = {1280, 800};
    h.root().setMedia(media);
    h.resize({1280, 800});
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
    h.settle();
    core::AppShellState::current()->contacts();
    settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }

  std::shared_ptr<core::MemoryCalls> calls;
  std::vector<std::string> changes;
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{1280, 800}};
};

TEST_F(BlockingTest, BlockingANumberFromTheContactsMenu) {
  calls->answer("blockedNumbers", base::Json::array());
  start();
  h.longPress(h.byText("Ann Lee").center());
  settle();
  h.tap(h.byKey("choice-Block"));
  settle();
  EXPECT_TRUE(h.byText("Ann Lee \u00b7 Texts").found());
  h.tap(h.byKey("choice-Block"));
  settle();
  ASSERT_TRUE(
      h.byText("Block Ann Lee? Your phone will stop their texts and calls before they reach you.").found());
  h.tap(h.byKey("choice-Block"));
  settle();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_NE(changes[0].find("+15551234567"), std::string::npos);
  EXPECT_TRUE(h.byText("Blocked and archived").found());
}

TEST_F(BlockingTest, BlockedListShowsNumbersAndUnblocks) {
  calls->answer("blockedNumbers", base::Json::array({{{"address", "+15550000009"}, {"name", "Spam Co"}}}));
  start();
  h.tap(h.byKey("contacts-blocked"));
  settle();
  EXPECT_TRUE(h.byText("Texts").found());
  EXPECT_TRUE(h.byText("Spam Co").found());
  EXPECT_TRUE(h.byText("Tap someone to unblock them.").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_blocked.png"));
  h.tap(h.byText("Spam Co"));
  settle();
  calls->answer("blockedNumbers", base::Json::array());
  h.tap(h.byKey("choice-Unblock"));
  settle();
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_TRUE(h.byText("No one is blocked").found());
  h.tap(h.byKey("page-back"));
  settle();
  EXPECT_TRUE(h.byText("Ann Lee").found());
}

TEST_F(BlockingTest, AnUnreadableListSaysSo) {
  calls->fail("blockedNumbers", "no phone");
  start();
  h.tap(h.byKey("contacts-blocked"));
  settle();
  EXPECT_TRUE(h.byText("The phone's list couldn't be read.").found());
  EXPECT_FALSE(h.byText("Tap someone to unblock them.").found());
}

}  // namespace
}  // namespace people
