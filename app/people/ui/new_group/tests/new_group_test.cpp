#include "app/people/ui/new_group/new_group.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/shell/zelko_page.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/service/people_service.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"

namespace people {
namespace {

namespace ui = engine::ui;

core::E2eState friendAt(const std::string& address, const std::string& name) {
  core::E2eState state;
  state.address = address;
  state.state = "on";
  state.friendState = "yes";
  core::Person person;
  person.address = address;
  person.name = name;
  state.person = person;
  return state;
}

class FakeGroups : public PeopleService {
 public:
  bool available() const override { return true; }
  std::vector<core::E2eState> e2eFriends() const override {
    return {friendAt("+15550000001", "Ann"), friendAt("+15550000002", "Bo")};
  }
  base::Task<MadeGroup> createGroup(std::string name, std::vector<std::string> addresses) override {
    ++made;
    lastName = name;
    lastAddresses = addresses;
    if (refuse) throw zelko::Failure("A group can have 50 people");
    core::Person other;
    other.address = addresses.front();
    co_return MadeGroup{77, {other}};
  }
  int made = 0;
  bool refuse = false;
  std::string lastName;
  std::vector<std::string> lastAddresses;
};

class NewGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    core::shellPages() = core::ShellPages{};
    PeopleService::install(fake);
    offerNewGroupToTheShell();
    core::shellPages().conversation = [](std::int64_t thread, const std::vector<core::Person>&,
                                         const std::optional<std::string>&) -> ui::Child {
      return std::make_shared<core::ZelkoPage>("Group " + std::to_string(thread), nullptr);
    };
  }
  void TearDown() override {
    core::shellPages() = core::ShellPages{};
    PeopleService::install(nullptr);
  }
  void start() {
    ui::MediaData media;
    media.size = {1280, 800};
    h.root().setMedia(media);
    h.resize({1280, 800});
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
    h.settle();
    h.key('n', ui::kControl);
    h.settle();
    h.tap(h.byKey("choice-New group"));
    settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  std::shared_ptr<FakeGroups> fake = std::make_shared<FakeGroups>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{1280, 800}};
};

TEST_F(NewGroupTest, ChoosingFriendsAndMakingTheGroup) {
  start();
  EXPECT_EQ(core::AppShellState::current()->paneShowing(), "new");
  EXPECT_TRUE(
      h.byText("Choose who is in it. A group is made of friends, and you can add more later.").found());
  h.tap(h.byKey("group-create"));
  settle();
  EXPECT_EQ(fake->made, 0);  // nothing chosen: the action does nothing
  h.tap(h.byKey("friend-+15550000002"));
  h.tap(h.byKey("friend-+15550000001"));
  h.tap(h.byKey("friend-+15550000001"));
  h.tap(h.byKey("friend-+15550000001"));
  settle();
  EXPECT_TRUE(h.byText("2 chosen. You will be its admin.").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_new_group.png"));
  h.tap(h.byKey("group-create"));
  settle();
  EXPECT_EQ(fake->made, 1);
  EXPECT_EQ(fake->lastAddresses, (std::vector<std::string>{"+15550000002", "+15550000001"}));
  EXPECT_TRUE(h.byText("Group 77").found());
}

TEST_F(NewGroupTest, ARefusalIsToldAndTheActionComesBack) {
  fake->refuse = true;
  start();
  h.tap(h.byKey("friend-+15550000001"));
  settle();
  h.tap(h.byKey("group-create"));
  settle();
  h.advance(ui::ms(400));
  EXPECT_TRUE(h.byText("A group can have 50 people").found());
  h.tap(h.byKey("group-create"));
  settle();
  EXPECT_EQ(fake->made, 2);
}

}  // namespace
}  // namespace people
