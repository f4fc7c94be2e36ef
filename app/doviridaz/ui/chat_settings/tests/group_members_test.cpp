#include "app/doviridaz/ui/chat_settings/group_members.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/failure.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

GroupMember memberOf(std::string id, std::string shown, std::optional<std::string> name, bool admin,
                     bool me = false) {
  GroupMember m;
  m.id = id;
  m.address = shown;
  m.shown = std::move(shown);
  m.name = std::move(name);
  m.admin = admin;
  m.me = me;
  return m;
}

Group hike(bool iAmAdmin, bool gone = false) {
  Group g;
  g.id = "g1";
  g.name = "Hike";
  g.thread = 7;
  g.gone = gone;
  g.members = {memberOf("me", "@me", std::string("Me"), iAmAdmin, true),
               memberOf("ann", "+15550101", std::string("Ann"), true),
               memberOf("bo", "bo" + std::string(kMemberAddressSuffix), std::string("Bo"), false),
               memberOf("cy", "+15550103", std::nullopt, false)};
  return g;
}

struct FakeGroups : ChatGroups, core::Notifier {
  std::optional<Group> group;
  std::vector<FriendChoice> friendList;
  std::optional<std::string> refuse;
  bool breaks = false;
  std::vector<std::string> log;
  std::optional<Group> ofThread(std::int64_t thread) const override {
    return group && group->thread == thread ? group : std::nullopt;
  }
  base::Task<void> change(std::string what) {
    log.push_back(what);
    if (refuse) throw zelko::Failure(*refuse);
    if (breaks) throw std::runtime_error("disk full");
    co_return;
  }
  base::Task<void> rename(std::string id, std::string name) override {
    return change("rename " + id + " " + name);
  }
  base::Task<void> add(std::string id, std::string address) override {
    return change("add " + id + " " + address);
  }
  base::Task<void> remove(std::string id, std::string memberId) override {
    return change("remove " + id + " " + memberId);
  }
  base::Task<void> setAdmin(std::string id, std::string memberId, bool admin) override {
    return change("admin " + id + " " + memberId + (admin ? " on" : " off"));
  }
  base::Task<void> leave(std::string id) override { return change("leave " + id); }
  std::vector<FriendChoice> friends() const override { return friendList; }
  core::Notifier::Listening listen(std::function<void()> changed) override {
    return Notifier::listen(std::move(changed));
  }
};

TEST(GroupMembers, RowsByWhoIsLooking) {
  struct Case {
    bool admin;
    bool gone;
    bool othersPressable;
  };
  for (const auto& c : std::vector<Case>{{true, false, true}, {false, false, false}, {true, true, false}}) {
    const auto rows = memberRows(hike(c.admin, c.gone));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].title, "You");
    EXPECT_FALSE(rows[0].pressable) << "never one's own row";
    for (std::size_t i = 1; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].pressable, c.othersPressable) << c.admin << c.gone;
  }
  const auto rows = memberRows(hike(true));
  EXPECT_EQ(rows[1].icon, "shield-check");
  EXPECT_TRUE(rows[1].admin);
  EXPECT_EQ(rows[1].detail, "+15550101");
  EXPECT_EQ(rows[2].detail, std::nullopt) << "a group member address shows no line";
  EXPECT_EQ(rows[3].title, "+15550103");
  EXPECT_EQ(rows[3].detail, std::nullopt) << "no name, so the address is the title";
  EXPECT_EQ(membersTitle(hike(true)), "4 members");
  EXPECT_EQ(membersNote(hike(true, true)), "You are no longer in this group.");
}

TEST(GroupMembers, FriendsAlreadyInTheGroupAreMatchedByTheirKey) {
  const std::vector<FriendChoice> friends{
      {"+1 555 0101", "Ann"}, {"+1 (555) 010-3", "Cy"}, {"+15550199", "Di"}, {"@Eve", "Eve"}};
  const auto candidates = addCandidates(hike(true), friends);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0].label, "Di");
  EXPECT_EQ(candidates[1].label, "Eve");
}

TEST(GroupMembers, ChangesTellTheServicesRefusalWordForWordAndOtherFailuresPlainly) {
  struct Case {
    std::optional<std::string> refuse;
    bool breaks;
    std::optional<std::string> toast;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, false, std::nullopt},
                                         {"A group can have 50 people", false, "A group can have 50 people"},
                                         {std::nullopt, true, "Couldn't change the group"}}) {
    FakeGroups groups;
    groups.refuse = c.refuse;
    groups.breaks = c.breaks;
    GroupAdmin admin(groups);
    std::optional<std::string> told;
    admin.onToast = [&](std::string text, bool danger) {
      EXPECT_TRUE(danger);
      told = text;
    };
    admin.tryChange([&] { return groups.add("g1", "+15550199"); });
    base::drain();
    EXPECT_EQ(told, c.toast);
  }
}

TEST(GroupMembers, AddingWhenEveryFriendIsInAlready) {
  FakeGroups groups;
  groups.friendList = {{"+15550101", "Ann"}};
  GroupAdmin admin(groups);
  std::optional<std::string> told;
  admin.onToast = [&](std::string text, bool) { told = text; };
  EXPECT_FALSE(admin.addPeople(hike(true)));
  EXPECT_EQ(told, "Every friend of yours is in it already");
  groups.friendList.push_back({"+15550199", ""});
  auto sheet = admin.addPeople(hike(true));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "Add a friend to Hike");
  ASSERT_EQ(sheet->choices.size(), 1u);
  EXPECT_EQ(sheet->choices[0].label, "+15550199");
  sheet->choices[0].action();
  base::drain();
  EXPECT_EQ(groups.log, (std::vector<std::string>{"add g1 +15550199"}));
}

class GroupSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(calls);
    calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  }
  ui::Child screen() {
    auto page = std::make_shared<ChatSettingsScreen>(
        sms, state, 7,
        std::vector<core::Person>{core::Person{"+15550101", std::string("Ann"), std::nullopt, std::nullopt},
                                  core::Person{"+15550103", std::nullopt, std::nullopt, std::nullopt}});
    page->groups = &groups;
    return settings::testing::themed(page);
  }
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls =
      std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"threadName"});
  core::AppState state;
  FakeGroups groups;
};

TEST_F(GroupSettingsTest, AnAdminNamesTheGroupAndManagesMembers) {
  groups.group = hike(true);
  ui::Harness h({480, 1000});
  h.pump(screen());
  settle(h);
  EXPECT_TRUE(h.byText("Hike").found());
  EXPECT_TRUE(h.byKey(ui::Key("app-group-name")).found());
  EXPECT_TRUE(h.byText("Everyone in the group sees this name.").found());
  EXPECT_TRUE(h.byKey(ui::Key("group-add-people")).found());
  EXPECT_TRUE(h.byKey(ui::Key("group-leave")).found());
  EXPECT_FALSE(
      h.byText("Only you see this name. Picture-message (MMS) groups have no shared name, so the others "
               "see the group as they always have.")
          .found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_app_group.png"));
  h.tap(h.byKey(ui::Key("member-bo")));
  settle(h);
  ASSERT_TRUE(h.byText("Make admin").found());
  h.tap(h.byText("Make admin"));
  settle(h);
  EXPECT_EQ(groups.log, (std::vector<std::string>{"admin g1 bo on"}));

  h.tap(h.byKey(ui::Key("group-name-Hike")));
  h.typeText(" trip");
  h.key(0xff0d);
  settle(h);
  EXPECT_EQ(groups.log.back(), "rename g1 Hike trip");
  EXPECT_TRUE(h.byText("Named Hike trip").found());
}

TEST_F(GroupSettingsTest, AMemberWhoIsNoAdminCanOnlyLeave) {
  groups.group = hike(false);
  ui::Harness h({480, 1000});
  h.pump(screen());
  settle(h);
  EXPECT_FALSE(h.byKey(ui::Key("app-group-name")).found());
  EXPECT_FALSE(h.byKey(ui::Key("group-add-people")).found());
  EXPECT_TRUE(h.byKey(ui::Key("group-leave")).found());
  h.tap(h.byKey(ui::Key("member-bo")));
  settle(h);
  EXPECT_FALSE(h.byText("Make admin").found());
}

TEST_F(GroupSettingsTest, AGoneGroupOnlyListsItsMembers) {
  groups.group = hike(true, true);
  ui::Harness h({480, 1000});
  h.pump(screen());
  settle(h);
  EXPECT_TRUE(h.byText("You are no longer in this group.").found());
  EXPECT_FALSE(h.byKey(ui::Key("app-group-name")).found());
  EXPECT_FALSE(h.byKey(ui::Key("group-add-people")).found());
  EXPECT_FALSE(h.byKey(ui::Key("group-leave")).found());
}

}  // namespace
}  // namespace doviridaz
