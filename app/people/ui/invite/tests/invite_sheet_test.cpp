#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/state/app_state.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/service/people_service.h"
#include "app/people/ui/invite/invite_people_sheet.h"
#include "app/people/ui/invite/space_invite.h"
#include "app/people/ui/invite/text_invites.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/tests/zbar_read.h"

namespace people {
namespace {

namespace ui = engine::ui;
using Json = base::Json;

class SomeFriends : public PeopleService {
 public:
  std::vector<Buddy> friends() const override { return buddies; }
  std::vector<Buddy> buddies;
};

class InVoice : public SpaceVoice {
 public:
  std::vector<std::string> inChannel(const std::string&) const override { return present; }
  // Someone joins or leaves the room.
  void reported(std::vector<std::string> now) {
    present = std::move(now);
    changed();
  }
  std::vector<std::string> present{"f1"};
  base::Task<std::vector<Buddy>> share(SpaceChannel, std::vector<Buddy> friends) override {
    for (const Buddy& one : friends)
      invited.push_back(one.id);
    co_return std::vector<Buddy>{};
  }
  void blendAdd(ui::BuildContext&, const SpaceChannel& channel) override { blended.push_back(channel.name); }
  std::vector<std::string> invited, blended;
};

class InviteSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(calls);
    PeopleService::install(service);
    SpaceVoice::install(voice);
    calls->answer("searchContacts", Json::array({Json{{"address", "+1 555 010 0001"}, {"name", "Carla"}},
                                                 Json{{"address", ""}, {"name", "Nobody"}}}));
  }
  void TearDown() override {
    PeopleService::install(nullptr);
    SpaceVoice::install(nullptr);
  }
  // Opens the sheet from inside the shell, or from a bare page where there is none.
  void start(SpaceChannel channel = lounge, bool inShell = true) {
    h.root().setMedia(media());
    ui::Child home = std::make_shared<core::AppShell>();
    if (!inShell) {
      home = std::make_shared<vendrel::BuildHere>([this](ui::BuildContext& here) -> ui::Child {
        bare = &here;
        return std::make_shared<ui::SizedBox>(100, 40);
      });
    }
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, home));
    settle();
    showSpaceInvite(inShell ? core::AppShellState::current()->context() : *bare, channel);
    settle();
  }
  ui::BuildContext* bare = nullptr;
  static ui::MediaData media() {
    ui::MediaData data;
    data.size = {900, 800};
    return data;
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      base::drain();
      h.settle();
    }
  }
  bool shown() { return h.byKey("invite-people-sheet").found(); }

  static inline const SpaceChannel lounge{"Lounge", std::nullopt, false, "https://x.example/s/1", "r1"};
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  std::shared_ptr<SomeFriends> service = std::make_shared<SomeFriends>();
  std::shared_ptr<InVoice> voice = std::make_shared<InVoice>();
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{900, 800}};
};

TEST_F(InviteSheetTest, WithoutFriendsTheHintAndThenTheContacts) {
  calls->hold(true);
  start();
  ASSERT_TRUE(shown());
  EXPECT_TRUE(h.byText("On Corvel").found());
  EXPECT_TRUE(
      h.byText("No friends here yet. Add someone by their username and you can invite them in one press.")
          .found());
  EXPECT_TRUE(h.byKey("invite-add-friend").found());
  EXPECT_TRUE(h.byText("Looking through your contacts…").found());
  calls->release();
  settle();
  EXPECT_FALSE(h.byText("Looking through your contacts…").found());
  EXPECT_TRUE(h.byText("Contacts · invited by text").found());
  EXPECT_TRUE(h.byKey("invite-n:5550100001").found());
  EXPECT_FALSE(h.byText("Nobody").found());  // a contact without a number is no one to text
  EXPECT_TRUE(h.byText("Send invites").found());
  h.tap(h.byKey("invite-send"));
  settle();
  EXPECT_FALSE(h.byKey("invite-ask").found());  // disabled while nothing is chosen
}

TEST_F(InviteSheetTest, AFriendInTheSpaceCannotBeChosenAndFriendsAloneSendAtOnce) {
  service->buddies = {Buddy{"f1", "ana", "", "", "yes", "ok", ""},
                      Buddy{"f2", "bo", "Bo", "", "yes", "ok", ""}};
  start();
  EXPECT_TRUE(h.byText("In the space").found());
  h.tap(h.byKey("invite-b:f1"));
  settle();
  EXPECT_TRUE(h.byText("Send invites").found());
  h.tap(h.byKey("invite-b:f2"));
  settle();
  EXPECT_TRUE(h.byText("Send invite").found());
  EXPECT_TRUE(h.byText("@bo · in the app").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_invite_sheet.png"));
  h.tap(h.byKey("invite-send"));
  settle();
  EXPECT_EQ(voice->invited, (std::vector<std::string>{"f2"}));
  EXPECT_FALSE(shown());
  EXPECT_TRUE(h.byText("Invited Bo").found());
}

TEST_F(InviteSheetTest, PeopleWhoJoinOrLeaveTheSpaceShowSoWhileTheSheetIsOpen) {
  service->buddies = {Buddy{"f1", "ana", "", "", "yes", "ok", ""},
                      Buddy{"f2", "bo", "Bo", "", "yes", "ok", ""}};
  voice->present = {};
  start();
  EXPECT_FALSE(h.byText("In the space").found());
  h.tap(h.byKey("invite-b:f2"));
  settle();
  voice->reported({"f1"});
  h.pump();
  EXPECT_EQ(h.byText("In the space").size(), 1u);
  EXPECT_TRUE(h.byText("Send invite").found());  // what was chosen stays chosen
  voice->reported({"f1", "f2"});
  h.pump();
  EXPECT_EQ(h.byText("In the space").size(), 2u);
  voice->reported({});
  h.pump();
  EXPECT_FALSE(h.byText("In the space").found());
}

TEST_F(InviteSheetTest, TheAbsentVoiceServiceNeverChanges) {
  SpaceVoice::install(nullptr);
  EXPECT_EQ(SpaceVoice::instance().listenerCount(), 0);
  start();
  EXPECT_EQ(SpaceVoice::instance().listenerCount(), 1);  // the open sheet listens all the same
  EXPECT_TRUE(inSpace(lounge).empty());
}

// Sixteen friends: the list scrolls inside the sheet.
std::vector<Buddy> manyFriends() {
  std::vector<Buddy> many;
  for (int i = 0; i < 16; ++i) {
    const std::string n = std::to_string(i + 10);
    many.push_back(Buddy{"f" + n, "friend" + n, "Friend " + n, "", "yes", "ok", ""});
  }
  return many;
}

TEST_F(InviteSheetTest, TheListEndsInFreeRoomUnderAFadeThatLetsTouchesThrough) {
  struct Case {
    const char* name;
    bool many;
  };
  for (Case c : {Case{"short", false}, Case{"scrolling", true}}) {
    SCOPED_TRACE(c.name);
    service->buddies =
        c.many ? manyFriends() : std::vector<Buddy>{Buddy{"f2", "bo", "Bo", "", "yes", "ok", ""}};
    start();
    const ui::Rect list = h.byKey("invite-list").rect();
    const ui::Rect fade = h.byKey("invite-list-fade").rect();
    EXPECT_DOUBLE_EQ(fade.height, 16);  // the navigation pill's inset
    EXPECT_DOUBLE_EQ(fade.bottom(), list.bottom());
    EXPECT_DOUBLE_EQ(fade.width, list.width);
    if (!c.many) {
      // Free room below the last row, as tall as the fade.
      EXPECT_NEAR(h.byKey("invite-n:5550100001").rect().bottom(), list.bottom() - 16, 0.5);  // the last row
      h.tap(fade.center());  // nothing under it but room, and nothing happens
      settle();
      EXPECT_TRUE(h.byText("Send invites").found());
    } else {
      // A row half under the fade is chosen by a tap through it.
      std::string under;
      for (const Buddy& one : service->buddies) {
        const ui::Rect row = h.byKey("invite-b:" + one.id).rect();
        if (row.top < fade.center().y && row.bottom() > fade.center().y) under = one.id;
      }
      ASSERT_FALSE(under.empty());
      h.tap(fade.center());
      settle();
      EXPECT_TRUE(h.byText("Send invite").found()) << under;
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_invite_sheet_scrolling_wide.png"));
    }
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
    settle();
  }
}

TEST_F(InviteSheetTest, ATallSheetStaysWithinTheSafeInsetsAndAStepOfAir) {
  service->buddies = manyFriends();
  ui::MediaData data = media();
  data.size = {420, 700};
  data.padding = ui::EdgeInsets{0, 40, 0, 30};
  h.resize(data.size);
  h.root().setMedia(data);
  ui::Child home = std::make_shared<core::AppShell>();
  h.pump(std::make_shared<core::ZelkoDoviridazApp>(settings, home));
  settle();
  showSpaceInvite(core::AppShellState::current()->context(), lounge);
  settle();
  ASSERT_TRUE(shown());
  const ui::Rect sheet = h.byKey("invite-people-sheet").rect();
  EXPECT_NEAR(sheet.bottom(), 700 - 30 - 12, 0.5);     // space(3) above the bottom inset
  EXPECT_NEAR(sheet.height, 700 - 40 - 30 - 32, 0.5);  // the window less both insets and space(8)
  EXPECT_LE(sheet.width, 420 - 2 * 12);
  EXPECT_TRUE(h.byKey("invite-send").found());  // the foot stays in the sheet
  EXPECT_LE(h.byKey("invite-send").rect().bottom(), sheet.bottom());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_invite_sheet_scrolling_narrow.png"));
}

TEST_F(InviteSheetTest, TextsAreAskedAboutFirstAndATypedNumberStaysChosen) {
  start();
  h.tap(h.byKey("invite-search"));
  h.typeText("+1 555 010 0099");
  settle();
  ASSERT_TRUE(h.byKey("invite-n:5550100099").found());
  EXPECT_TRUE(h.byText("Not in your contacts · by text").found());
  h.tap(h.byKey("invite-n:5550100099"));
  settle();
  for (int i = 0; i < 15; ++i)
    h.key(ui::keys::backspace);
  h.typeText("zzz");
  settle();
  EXPECT_TRUE(h.byText("Nobody called \"zzz\". Type a whole number to text an invite to it.").found());
  EXPECT_TRUE(h.byText("Send invite").found());
  EXPECT_TRUE(h.byText("By text").found());
  h.tap(h.byKey("invite-send"));
  settle();
  ASSERT_TRUE(h.byKey("invite-ask").found());
  EXPECT_TRUE(h.byText("Send an invite by text?").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_invite_ask.png"));
  h.tap(h.byKey("invite-back"));
  settle();
  EXPECT_FALSE(h.byKey("invite-ask").found());
  h.tap(h.byKey("invite-send"));
  settle();
  h.tap(h.byKey("invite-confirm"));
  settle();
  ASSERT_EQ(calls->count("send"), 1u);
  EXPECT_FALSE(shown());
  EXPECT_TRUE(h.byText("Invited +1 555 010 0099").found());
}

TEST_F(InviteSheetTest, CopyClosesFirstAndToldTheCopiedWords) {
  start();
  h.tap(h.byKey("invite-copy"));
  settle();
  EXPECT_FALSE(shown());
  EXPECT_EQ(h.host().clipboard, "https://x.example/s/1");
  EXPECT_TRUE(h.byText("Invite link copied. Anyone with it can join Lounge from a browser.").found());
}

TEST_F(InviteSheetTest, TheQrPillShowsAndHidesTheLinkAsACode) {
  start();
  EXPECT_FALSE(h.byKey("invite-code").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/people_invite_before_qr.png"));
  ASSERT_TRUE(h.byKey("invite-qr").found());
  h.tap(h.byKey("invite-qr"));
  settle();
  ASSERT_TRUE(h.byKey("invite-code").found());
  EXPECT_TRUE(h.byText("Hide QR code").found());
  EXPECT_NE(h.root().semantics().findByLabel("The invite link to Lounge, as a QR code"), nullptr);
  const std::string png = std::string(ZELKO_BINARY_DIR) + "/people_invite_qr.png";
  EXPECT_TRUE(h.writePng(png));
  if (auto read = vendrel::testing::zbarRead(png)) {
    EXPECT_EQ(*read, "https://x.example/s/1");
  }
  h.tap(h.byKey("invite-qr"));
  settle();
  EXPECT_TRUE(shown());
  EXPECT_FALSE(h.byKey("invite-code").found());
  EXPECT_TRUE(h.byText("QR code").found());
}

TEST_F(InviteSheetTest, TextingAnInviteOutsideTheShellSharesTheWords) {
  start(lounge, false);
  h.tap(h.byKey("invite-text"));
  settle();
  EXPECT_FALSE(shown());
  ASSERT_EQ(calls->count("shareText"), 1u);
  for (const auto& call : calls->log()) {
    if (call.method != "shareText") continue;
    EXPECT_EQ(call.arguments.value("subject", ""), "Lounge");
    EXPECT_EQ(call.arguments.value("text", ""), "Join me in Lounge on Corvel: https://x.example/s/1");
  }
}

TEST_F(InviteSheetTest, GroupSpacesOpenNothingAndBlendedOnesTheBlendSheet) {
  SpaceChannel group = lounge;
  group.groupId = "g1";
  start(group);
  EXPECT_FALSE(shown());
  SpaceChannel blended = lounge;
  blended.blended = true;
  showSpaceInvite(core::AppShellState::current()->context(), blended);
  settle();
  EXPECT_FALSE(shown());
  EXPECT_EQ(voice->blended, (std::vector<std::string>{"Lounge"}));
}

}  // namespace
}  // namespace people
