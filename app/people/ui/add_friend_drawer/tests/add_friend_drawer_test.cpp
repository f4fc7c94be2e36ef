#include "app/people/ui/add_friend_drawer/add_friend_drawer.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/contacts/contacts_screen.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"

namespace people {
namespace {

namespace ui = engine::ui;

TEST(Handles, TidyAndGood) {
  EXPECT_EQ(tidyHandle("  @@Ana "), "ana");
  EXPECT_TRUE(goodAddress("ana"));
  EXPECT_TRUE(goodAddress("ana@relay.example.org"));
  EXPECT_FALSE(goodAddress("ana@nohost"));
  EXPECT_FALSE(goodAddress("an"));
  EXPECT_FALSE(goodAddress("an-a"));
  EXPECT_FALSE(goodAddress("a..b"));
  EXPECT_FALSE(goodAddress("https://x.example/add#key"));
  EXPECT_EQ(addUnreachedWords("ana", ""),
            "Found @ana, but your relay doesn't pass messages to theirs yet. The request is kept, and sent "
            "again by itself for two weeks.");
}

class FakeFriends : public PeopleService {
 public:
  bool available() const override { return true; }
  std::optional<std::string> ownUsername() const override { return own; }
  base::Task<void> claimUsername(std::string name) override {
    own = name;
    changed();
    co_return;
  }
  base::Task<BuddyLookup> lookup(std::string handle) override {
    looked.push_back(handle);
    co_return handle == "ana" ? BuddyLookup::someone : BuddyLookup::nobody;
  }
  base::Task<Buddy> add(std::string handle) override {
    co_return Buddy{"1", handle, "", "", "asked", "ok", ""};
  }
  std::optional<std::string> own;
  std::vector<std::string> looked;
};

class AddFriendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    core::shellPages() = core::ShellPages{};
    PeopleService::install(fake);
    offerContactsToTheShell();
  }
  void TearDown() override {
    core::shellPages() = core::ShellPages{};
    contactsSeams() = ContactsSeams{};
    PeopleService::install(nullptr);
  }
  void start() {
    ui::MediaData media;
    media.size = {1000, 800};
    h.root().setMedia(media);
    h.resize({1000, 800});
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
    h.settle();
    core::AppShellState::current()->contacts();
    settle();
    h.tap(h.byKey("add-friend"));
    settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  std::shared_ptr<FakeFriends> fake = std::make_shared<FakeFriends>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{1000, 800}};
};

TEST_F(AddFriendTest, AUsernameComesFirst) {
  start();
  ASSERT_TRUE(h.byKey("choose-username").found());
  h.tap(h.byKey("username-field"));
  h.typeText("ab");
  h.key(ui::keys::enter);  // Enter claims also where Save is held back for a linked phone
  settle();
  EXPECT_TRUE(h.byText("3 to 20 letters, digits or _, starting with a letter.").found());
  h.typeText("cd");
  h.key(ui::keys::enter);
  settle();
  EXPECT_EQ(fake->own, "abcd");
  EXPECT_TRUE(h.byKey("find-friend").found());
}

TEST_F(AddFriendTest, LooksUpOnceTypingRestsAndSendsTheRequest) {
  fake->own = "me";
  start();
  ASSERT_TRUE(h.byKey("find-friend").found());
  h.tap(h.byKey("find-friend-field"));
  h.typeText("an");
  h.typeText("a");
  h.advance(ui::ms(400));
  settle();
  EXPECT_EQ(fake->looked, (std::vector<std::string>{"ana"}));
  EXPECT_TRUE(h.byText("On Corvel").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_add_friend.png"));
  h.tap(h.byKey("add-found"));
  settle();
  EXPECT_TRUE(h.byText("Friend request sent to @ana").found());
}

TEST_F(AddFriendTest, AScreenReaderHearsTheSearchFieldByItsHint) {
  fake->own = "me";
  start();
  ASSERT_TRUE(h.byKey("find-friend").found());
  h.pump();
  const ui::SemanticsNode* field = h.root().semantics().root().find([](const ui::SemanticsNode& node) {
    return node.properties.role == ui::SemanticsRole::textField &&
           node.properties.label == "Search by @username";
  });
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(h.byKey("find-friend-field").rect().contains(field->rect.center()));
}

}  // namespace
}  // namespace people
