#include "app/people/ui/group_drawer/group_drawer.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/ui/group_drawer/group_words.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/media.h"

namespace people {
namespace {

namespace ui = engine::ui;

TEST(GroupWords, TimersFailuresAndRows) {
  EXPECT_EQ(timerWords(0), "Off");
  EXPECT_EQ(timerWords(28800), "8 hours");
  EXPECT_EQ(timerWords(12), "12 seconds");
  EXPECT_EQ(timerToast(0), "Disappearing messages off");
  EXPECT_EQ(timerToast(604800), "Messages disappear after 1 week");
  EXPECT_EQ(failureWords("Bad state: gone"), "gone");
  EXPECT_EQ(failureWords("StateError: Exception: twice"), "Exception: twice");
  EXPECT_EQ(membersTitle(0), "0 people");
  EXPECT_EQ(membersTitle(1), "1 person");
  EXPECT_EQ(membersTitle(2), "2 people");

  struct Case {
    GroupPerson person;
    std::string note, detail;
  };
  const Case cases[] = {
      {{"1", "Ann", std::nullopt, false, false, false}, "", "Member"},
      {{"1", "Ann", "+1 555", true, true, false}, "", "Owner · +1 555"},
      {{"1", "Ann", std::nullopt, true, false, false}, "Invited", "Admin · Invited"},
      {{"1", "Ann", "@ann", false, false, false}, "Asking to join", "Asking to join · @ann"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(personDetail(c.person, c.note), c.detail);

  const std::vector<GroupPerson> people{{"a", "A", std::nullopt, false, false, false},
                                        {"b", "B", std::nullopt, true, false, false},
                                        {"c", "C", std::nullopt, false, false, false},
                                        {"d", "D", std::nullopt, false, true, false}};
  std::string order;
  for (const GroupPerson& person : leadersFirst(people))
    order += person.id;
  EXPECT_EQ(order, "bdac");
}

TEST(GroupWords, SavesThatChangeNothingSendNothing) {
  GroupDetails details;
  details.title = "Hikers";
  details.description = "Weekend walks";
  EXPECT_TRUE(titleChange(details, "Hikers").isEmpty());
  EXPECT_TRUE(titleChange(details, "   ").isEmpty());
  EXPECT_EQ(titleChange(details, " Climbers ").title, "Climbers");
  EXPECT_TRUE(aboutChange(details, "  Weekend walks ").isEmpty());
  EXPECT_EQ(aboutChange(details, " ").description, "");
  GroupChange leave;
  leave.leave = true;
  EXPECT_FALSE(leave.isEmpty());
  EXPECT_TRUE(GroupChange{}.isEmpty());
}

class FakeNetwork : public GroupNetwork {
 public:
  std::string id() const override { return "signal"; }
  std::string name() const override { return "Signal"; }
  std::vector<core::InboxContact> contacts() const override { return book; }
  base::Task<std::optional<GroupDetails>> groupDetails(std::string) override {
    if (!loadFailure.empty()) throw std::runtime_error(loadFailure);
    co_return group;
  }
  base::Task<std::optional<GroupDetails>> changeGroup(std::string, GroupChange change) override {
    changes.push_back(change);
    if (hold) co_await held.task();
    if (!refusal.empty()) throw zelko::Failure(refusal);
    if (change.title) group->title = *change.title;
    co_return group;
  }
  std::optional<GroupDetails> group;
  std::vector<core::InboxContact> book;
  std::vector<GroupChange> changes;
  std::string loadFailure, refusal;
  bool hold = false;
  base::Completer<void> held;
};

GroupDetails hikers(bool rights) {
  GroupDetails details;
  details.title = "Hikers";
  details.timer = 3600;
  details.people = {{"1", "Ann", "+1 555 0100", false, true, false},
                    {"2", "Me", std::nullopt, true, false, true},
                    {"3", "Cy", std::nullopt, false, false, false}};
  details.invited = {{"4", "Di", std::nullopt, false, false, false}};
  details.features = {GroupFeature::title,  GroupFeature::description,       GroupFeature::photo,
                      GroupFeature::timer,  GroupFeature::addPeople,         GroupFeature::removePeople,
                      GroupFeature::admins, GroupFeature::announcementsOnly, GroupFeature::inviteLink,
                      GroupFeature::leave};
  details.inviteLink = "https://signal.example/g/1";
  details.mayEdit = details.mayAdd = details.mayRemove = details.mayMakeAdmins = details.mayChangeRules =
      rights;
  return details;
}

class GroupDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    ui::MediaData media;
    media.size = {900, 1400};
    h.root().setMedia(media);
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, std::make_shared<core::AppShell>()));
    settle();
  }
  void TearDown() override {
    if (network->hold) network->held.complete();
    settle();
  }
  void open() {
    showGroupDrawer(core::AppShellState::current()->context(), network, "chat-1");
    settle();
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  bool shows(const std::string& text) { return h.byText(text).found(); }
  std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 1400}};
};

TEST_F(GroupDrawerTest, NotAGroupOrAFailedLoadShowOnlyTheirWords) {
  open();
  EXPECT_TRUE(shows("This isn't a group Signal lets Corvel change."));
  h.key(ui::keys::escape);
  settle();
  network->loadFailure = "Bad state: The bridge is down";
  open();
  EXPECT_TRUE(shows("The bridge is down"));
}

TEST_F(GroupDrawerTest, WithoutRightsEverythingIsText) {
  network->group = hikers(false);
  open();
  EXPECT_TRUE(shows("Only admins can change this group's details."));
  EXPECT_TRUE(shows("Hikers"));
  EXPECT_TRUE(shows("None"));
  EXPECT_FALSE(shows("Change picture"));
  EXPECT_FALSE(h.byKey("group-name").found());
  EXPECT_FALSE(h.byKey("group-add").found());
  EXPECT_TRUE(shows("3 people"));
  EXPECT_TRUE(shows("Owner · +1 555 0100"));
  EXPECT_TRUE(shows("Me (you)"));
  EXPECT_TRUE(shows("Invited"));
  h.tap(h.byKey("group-timer"));
  settle();
  EXPECT_FALSE(shows("4 weeks"));
  h.tap(h.byKey("group-person-3"));  // no rights and no second line: nothing to offer
  settle();
  EXPECT_FALSE(shows("Make admin"));
  EXPECT_TRUE(network->changes.empty());
}

TEST_F(GroupDrawerTest, RenamingAndOneChangeAtATime) {
  network->group = hikers(true);
  open();
  EXPECT_TRUE(shows("Change picture"));
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_group_drawer.png"));
  h.tap(h.byKey("group-name"));
  h.typeText(" too");
  network->hold = true;
  h.key(ui::keys::enter);
  settle();
  ASSERT_EQ(network->changes.size(), 1u);
  EXPECT_EQ(network->changes[0].title, "Hikers too");
  EXPECT_TRUE(h.byKey("group-busy").found());
  h.tap(h.byKey("group-timer"));
  settle();
  h.tap(h.byText("Off"));
  settle();
  EXPECT_EQ(network->changes.size(), 1u);  // ignored while the rename runs
  network->hold = false;
  network->held.complete();
  settle();
  EXPECT_TRUE(shows("Named Hikers too"));
  EXPECT_FALSE(h.byKey("group-busy").found());
}

TEST_F(GroupDrawerTest, MenusForPeopleAddingAndLeaving) {
  network->group = hikers(true);
  network->book = {{"signal", "3", "Cy", std::nullopt, std::nullopt, std::nullopt},
                   {"signal", "4", "Di", std::nullopt, std::nullopt, std::nullopt}};
  open();
  h.tap(h.byKey("group-add"));
  settle();
  EXPECT_TRUE(shows("Everyone in your Signal contacts is in this group already"));
  h.tap(h.byKey("group-person-2"));  // the user: only nothing to copy, no menu
  settle();
  EXPECT_FALSE(shows("Make admin"));
  h.tap(h.byKey("group-person-3"));
  settle();
  ASSERT_TRUE(shows("Make admin"));
  h.tap(h.byText("Make admin"));
  settle();
  ASSERT_EQ(network->changes.size(), 1u);
  EXPECT_EQ(network->changes[0].makeAdmin, (std::vector<std::string>{"3"}));
  EXPECT_TRUE(shows("Cy is an admin"));
  h.advance(ui::ms(10'000), ui::ms(500));
  network->refusal = "Signal groups can't be changed from here";
  h.tap(h.byKey("group-person-1"));  // the owner: only the number to copy
  settle();
  EXPECT_FALSE(shows("Remove from the group"));
  EXPECT_TRUE(shows("Copy +1 555 0100"));
  h.key(ui::keys::escape);
  settle();
  h.tap(h.byKey("group-person-3"));
  settle();
  ASSERT_TRUE(shows("Remove from the group"));
  h.tap(h.byText("Remove from the group"));
  settle();
  EXPECT_TRUE(shows("Couldn't change the group: Signal groups can't be changed from here"));
  EXPECT_TRUE(h.byKey("group-drawer").found());
}

TEST_F(GroupDrawerTest, LeavingClosesEvenWhenDetailsComeBack) {
  network->group = hikers(true);
  open();
  h.tap(h.byKey("group-leave"));
  settle();
  ASSERT_TRUE(
      shows("Leave Hikers? You won't get its messages, and someone in it would have to add you back."));
  const ui::Finder choices = h.byText("Leave the group");
  ASSERT_EQ(choices.size(), 2u);  // the row and the choice
  h.tap(ui::Finder{{choices.elements.back()}});
  settle();
  ASSERT_EQ(network->changes.size(), 1u);
  EXPECT_TRUE(network->changes[0].leave);
  EXPECT_FALSE(h.byKey("group-drawer").found());
  EXPECT_TRUE(shows("You left Hikers"));
}

}  // namespace
}  // namespace people
