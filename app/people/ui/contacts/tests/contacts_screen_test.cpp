#include "app/people/ui/contacts/contacts_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/service/people_service.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"
#include "engine/ui/scroll_view.h"

namespace people {
namespace {

namespace ui = engine::ui;

// A people service with requests and friends, standing in for the one the app does not have yet.
class FakePeople : public PeopleService {
 public:
  bool available() const override { return true; }
  std::vector<Buddy> requests() const override { return requestList; }
  std::vector<Buddy> friends() const override { return friendList; }
  std::vector<Buddy> requestList, friendList;
};

class ContactsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = std::make_shared<core::MemoryCalls>();
    core::Sms::instance().install(calls);
    core::shellPages() = core::ShellPages{};
    core::shellPages().conversation = [](std::int64_t thread, const std::vector<core::Person>& people,
                                         const std::optional<std::string>&) -> ui::Child {
      return std::make_shared<core::ZelkoPage>(
          "Chat with " + people.front().name.value_or("?") + " " + std::to_string(thread), nullptr);
    };
    offerContactsToTheShell();
  }
  void TearDown() override {
    core::shellPages() = core::ShellPages{};
    contactsSeams() = ContactsSeams{};
    PeopleService::install(nullptr);
  }
  void start(ui::Size size) {
    ui::MediaData media;
    media.size = size;
    h.root().setMedia(media);
    h.resize(size);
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
  void answerContacts() {
    calls->answer("searchContacts",
                  base::Json::array({{{"address", "+15551234567"}, {"name", "Ann Lee"}, {"label", "mobile"}},
                                     {{"address", "+15550000002"}, {"name", "Bo Park"}},
                                     {{"name", "Cy Nonumber"}}}));
  }

  std::shared_ptr<core::MemoryCalls> calls;
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{1280, 800}};
};

TEST_F(ContactsScreenTest, ListsTheContactsAndOpensAConversation) {
  answerContacts();
  start({1280, 800});
  EXPECT_EQ(core::AppShellState::current()->paneShowing(), "contacts");
  EXPECT_TRUE(h.byText("Ann Lee").found());
  EXPECT_TRUE(h.byText("+15551234567 \u00b7 mobile").found());
  EXPECT_TRUE(h.byText("The people you text most. Search to find anyone else.").found());
  EXPECT_TRUE(h.byKey("contacts-blocked").found());
  EXPECT_FALSE(h.byKey("add-friend").found());  // no adding by username in this app yet: no button
  EXPECT_FALSE(h.byKey("chip-all").found());    // nothing to filter without friends or networks
  h.tap(h.byText("Ann Lee"));
  settle();
  EXPECT_TRUE(h.byText("Chat with Ann Lee 1").found());
}

TEST_F(ContactsScreenTest, APersonWithoutAWaySaysSo) {
  answerContacts();
  start({1280, 800});
  h.tap(h.byText("Cy Nonumber"));
  h.advance(ui::ms(400));
  EXPECT_TRUE(h.byText("There's no way to message Cy Nonumber from here yet").found());
}

TEST_F(ContactsScreenTest, AFailedReadOffersToTryAgain) {
  calls->fail("searchContacts", "The phone didn't answer");
  start({1280, 800});
  EXPECT_TRUE(h.byText("Your contacts couldn't be read").found());
  EXPECT_TRUE(h.byText(core::Sms::instance().followsPhone()
                           ? "They are on the phone, which isn't reachable just now."
                           : "The phone didn't answer")
                  .found());
  answerContacts();
  h.tap(h.byKey("contacts-retry"));
  settle();
  EXPECT_TRUE(h.byText("Ann Lee").found());
}

TEST_F(ContactsScreenTest, SearchWaitsForTheTypingToStop) {
  answerContacts();
  start({1280, 800});
  h.tap(h.byKey("contacts-search"));
  calls->answer("searchContacts", base::Json::array());
  h.typeText("zz");
  EXPECT_TRUE(h.byText("Ann Lee").found());  // not yet
  h.advance(ui::ms(200));
  settle();
  EXPECT_TRUE(h.byText("Nobody found").found());
  EXPECT_TRUE(h.byText("No name or number in your contacts matches \"zz\".").found());
}

TEST_F(ContactsScreenTest, FriendsComeFirstWithRequestsAndChips) {
  auto fake = std::make_shared<FakePeople>();
  fake->requestList = {{"9", "max", "Max", "", "invited", "", ""}};
  fake->friendList = {{"1", "kim", "Kim Ro", "", "yes", "ok", ""}};
  PeopleService::install(fake);
  answerContacts();
  start({1280, 800});
  EXPECT_TRUE(h.byText("Friend request").found());
  EXPECT_TRUE(h.byText("@max, not checked with the relay yet").found());
  EXPECT_TRUE(h.byKey("accept-max").found());
  EXPECT_TRUE(h.byText("On Corvel").found());
  EXPECT_TRUE(h.byKey("chip-friends").found());
  h.tap(h.byKey("chip-friends"));
  settle();
  EXPECT_FALSE(h.byText("Ann Lee").found());
  EXPECT_TRUE(h.byText("Kim Ro").found());
  h.tap(h.byKey("accept-max"));
  settle();
  h.advance(ui::ms(400));
  EXPECT_TRUE(h.byText("Friends by username aren't available in this app yet.").found());
}

TEST_F(ContactsScreenTest, PicturesWideAndNarrow) {
  auto fake = std::make_shared<FakePeople>();
  fake->requestList = {{"9", "max", "Max", "", "invited", "ok", ""}};
  fake->friendList = {{"1", "kim", "Kim Ro", "", "yes", "ok", ""}};
  PeopleService::install(fake);
  answerContacts();
  start({1920, 1080});
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_contacts_wide.png"));
  h.resize({420, 860});
  ui::MediaData media;
  media.size = {420, 860};
  h.root().setMedia(media);
  settle();
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_contacts_narrow.png"));
}

}  // namespace
}  // namespace people
