#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text_components.h"
#include "vendrel/src/components/badge_section.h"
#include "vendrel/src/components/call_page_menu.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/voice_changer_voice_row.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// The kit's sheet with the app's own colours, which these pieces of app screens read.
std::shared_ptr<const TokenSheet> appColoursSheet() {
  static auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(
      std::string(appTokenSheetText()) +
      ":root { --app-ink: #1d1d1f; --app-ink-3: #8a8a8e; --app-paper: #ffffff; --app-rule: #e4e4e7; }"));
  return sheet;
}
ui::Child inApp(ui::Child child) {
  return make<VendrelTheme>(
      std::nullopt, appColoursSheet(), Attrs{}, plainTypography(),
      make<ui::Align>(ui::Alignment::topLeft(), make<ui::SizedBox>(360.0, std::nullopt, child)));
}

TEST(BadgeSectionTest, DescriptionAndTheShownBadge) {
  SpecialBadge a{"founder", "Founder", "Here from the start", "star"},
      b{"helper", "Helper", "Answered a hundred", "heart"};
  EXPECT_EQ(badgeSectionModel({}, std::nullopt).description,
            "You have no badges yet. One you are given shows beside your name.");
  auto one = badgeSectionModel({a}, std::nullopt);
  EXPECT_EQ(one.description, "Shown beside your name, everywhere.");
  EXPECT_TRUE(one.rows[0].shown);
  auto chosen = badgeSectionModel({a, b}, "helper");
  EXPECT_EQ(chosen.description, "Choose the one shown beside your name, everywhere.");
  EXPECT_FALSE(chosen.rows[0].shown);
  EXPECT_TRUE(chosen.rows[1].shown);
  auto gone = badgeSectionModel({a, b}, "retired");  // a showcase the account no longer has: the first
  EXPECT_TRUE(gone.rows[0].shown);
}

class FakeBadges : public OwnBadges {
 public:
  std::vector<SpecialBadge> badges() const override { return list; }
  std::optional<std::string> showcase() const override { return chosen; }
  void setShowcase(const std::string& id) override { asked.push_back(id); }
  int addListener(std::function<void()> fn) override {
    listener = std::move(fn);
    return 1;
  }
  void removeListener(int) override { listener = nullptr; }
  std::vector<SpecialBadge> list;
  std::optional<std::string> chosen;
  std::vector<std::string> asked;
  std::function<void()> listener;
};

TEST(BadgeSectionTest, ChoosingMovesTheCheckWhenTheProfileSaysSo) {
  ui::Harness h{{400, 400}};
  h.pump(inApp(make<BadgeSection>()));
  EXPECT_TRUE(h.byText("Badge").found());
  EXPECT_TRUE(h.byText("You have no badges yet. One you are given shows beside your name.").found());
  auto badges = std::make_shared<FakeBadges>();
  badges->list = {{"founder", "Founder", "Here from the start", "star"},
                  {"helper", "Helper", "Answered a hundred", "heart"}};
  h.pump(inApp(make<BadgeSection>(badges)));
  auto pressableOf = [&](const std::string& key) {
    ui::Element* e = &h.byKey(key).first();
    const VendrelPressable* found = nullptr;
    std::function<void(ui::Element&)> walk = [&](ui::Element& el) {
      if (auto* p = dynamic_cast<const VendrelPressable*>(&el.component())) found = p;
      if (!found) el.visitChildren(walk);
    };
    walk(*e);
    return found;
  };
  EXPECT_FALSE(pressableOf("profile-badge-founder")->onTap);  // the shown one
  h.tap(h.byText("Helper"));
  EXPECT_EQ(badges->asked, std::vector<std::string>{"helper"});
  EXPECT_FALSE(pressableOf("profile-badge-helper")->onTap == nullptr);
  badges->chosen = "helper";
  badges->listener();
  h.pump();
  EXPECT_FALSE(pressableOf("profile-badge-helper")->onTap);
  EXPECT_TRUE(pressableOf("profile-badge-founder")->onTap);
}

TEST(VoiceRowTest, TextsFollowTheVoiceAndTheKey) {
  struct Case {
    std::optional<ChangerVoice> voice;
    bool key;
    std::string detail, value, note;
  } cases[] = {
      {std::nullopt, false, "Whose voice your voice messages go out in.", "Choose",
       "Add your ElevenLabs key first"},
      {std::nullopt, true, "Whose voice your voice messages go out in.", "Choose", ""},
      {ChangerVoice{"Aria", "Warm and low"}, true, "Warm and low", "Aria", ""},
      {ChangerVoice{"Aria", ""}, true, "Your voice messages go out in this voice.", "Aria", ""},
      {ChangerVoice{"Aria", "Warm and low"}, false, "Warm and low", "Aria", "Add your ElevenLabs key first"},
  };
  for (const Case& c : cases) {
    SettingRowSpec row = VoiceChangerVoiceRow::spec(c.voice, c.key, [] {});
    EXPECT_EQ(row.key, "changer-voice");
    EXPECT_EQ(row.title, "Voice");
    EXPECT_EQ(static_cast<const ui::Text&>(*row.detail).text, c.detail);
    EXPECT_EQ(static_cast<const ui::Text&>(*row.value).text, c.value);
    EXPECT_EQ(row.offNote, c.note);
    EXPECT_EQ(row.isOff(), !c.key);
  }
}

TEST(VoiceRowTest, AnOffRowTakesNoPressAndAKeyOpensTheVoices) {
  struct Changer : VoiceChangerSource {
    bool hasKey() const override { return key; }
    void openVoices(ui::BuildContext&) override { ++opened; }
    bool key = false;
    int opened = 0;
  } changer;
  ui::Harness h{{400, 200}};
  auto show = [&] {
    h.pump(inApp(make<BuildHere>(
        [&](ui::BuildContext& context) { return VoiceChangerVoiceRow::row(context, changer); })));
  };
  show();
  h.tap(h.byText("Voice"));
  EXPECT_EQ(changer.opened, 0);
  changer.key = true;
  show();
  h.tap(h.byText("Voice"));
  EXPECT_EQ(changer.opened, 1);
}

class FakeCall : public SpaceCall {
 public:
  std::function<void(ui::BuildContext&)> invite() const override {
    if (!mayInvite) return nullptr;
    return [this](ui::BuildContext&) { log->push_back("invite"); };
  }
  std::function<void(ui::BuildContext&)> devices() const override {
    return [this](ui::BuildContext&) { log->push_back("devices"); };
  }
  std::function<void(ui::BuildContext&)> settings() const override {
    if (!room) return nullptr;
    return [this](ui::BuildContext&) { log->push_back("settings"); };
  }
  void leave() override { log->push_back("leave"); }
  std::vector<SpaceExtra> extras() const override { return list; }
  bool mayInvite = true, room = true;
  std::vector<SpaceExtra> list;
  std::vector<std::string>* log = nullptr;
};

TEST(CallPageMenuTest, RowsInOrderWithTheExtrasSubtitles) {
  std::vector<std::string> log;
  FakeCall call;
  call.log = &log;
  auto titles = [](const std::vector<CallMenuItem>& items) {
    std::vector<std::string> out;
    for (const CallMenuItem& i : items)
      out.push_back(i.title + "|" + i.subtitle);
    return out;
  };
  EXPECT_EQ(titles(CallPageMenu::itemsOf(call)),
            (std::vector<std::string>{"Invite|Friends, a text or the link",
                                      "Devices|Microphone, camera and speaker",
                                      "Settings|Roles and permissions", "Leave|Leave voice"}));
  call.list = {
      {"monitor", "Share screen", std::nullopt, [](ui::BuildContext&) {}, true},
      {"picture-in-picture", "Pop out", "Keep the picture over the app", [](ui::BuildContext&) {}, true},
      {"puzzle", "Soundboard", std::nullopt, [](ui::BuildContext&) {}, false}};
  auto items = CallPageMenu::itemsOf(call);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[3].subtitle, "A screen or a window, to everyone here");
  EXPECT_EQ(items[4].subtitle, "Keep the picture over the app");
  EXPECT_EQ(items[5].subtitle, "A plugin");
  EXPECT_TRUE(items[6].dividerAbove);
  EXPECT_TRUE(items[6].danger);
}

TEST(CallPageMenuTest, EveryActionClosesTheMenuFirst) {
  std::vector<std::string> log;
  auto call = std::make_shared<FakeCall>();
  call->log = &log;
  call->mayInvite = false;
  call->room = false;
  ui::Harness h{{500, 500}};
  h.pump(make<VendrelTheme>(
      std::nullopt, appColoursSheet(), Attrs{}, plainTypography(),
      make<ui::Align>(ui::Alignment::topLeft(), make<CallPageMenu>(call, [&] { log.push_back("close"); }))));
  EXPECT_DOUBLE_EQ(h.byType<CallPageMenu>().rect().width, 270);
  h.tap(h.byText("Invite"));
  h.tap(h.byText("Settings"));
  EXPECT_TRUE(log.empty());  // listed, dimmed, and deaf
  h.tap(h.byText("Devices"));
  h.tap(h.byText("Leave"));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "devices", "close", "leave"}));
}

}  // namespace
}  // namespace vendrel
