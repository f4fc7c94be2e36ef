#include "app/doviridaz/ui/parts/avatar.h"

#include <gtest/gtest.h>

#include <map>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/person_face.h"
#include "app/doviridaz/ui/parts/presence_dot_view.h"
#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

class Bell : public core::Notifier {
 public:
  void ring() { notifyListeners(); }
};

class FakeSources : public PresenceSources {
 public:
  std::map<std::string, std::string> ids;
  std::map<std::string, OwnPresence> own;
  std::map<std::string, InboxPresence> inbox;
  std::optional<std::string> friendIdByUsername(const std::string& a) const override { return find(ids, a); }
  std::optional<std::string> friendIdOf(const std::string& a) const override { return find(ids, a); }
  bool apart(const std::string&) const override { return false; }
  std::optional<OwnPresence> netPresenceOfId(const std::string& id) const override { return find(own, id); }
  std::optional<InboxPresence> inboxPresenceOf(const std::string& a) const override { return find(inbox, a); }
  core::Notifier& changes() override { return bell; }
  Bell bell;

 private:
  template <typename T>
  static std::optional<T> find(const std::map<std::string, T>& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional(found->second);
  }
};

core::Person person(const std::string& address, const std::string& name) {
  return core::Person{address, name, {}, {}};
}

struct AvatarTest : ::testing::Test {
  ui::Harness h{{400, 120}};
  FakeSources sources;
  Presence presence{sources};

  void show(std::vector<std::shared_ptr<Avatar>> avatars) {
    ui::Children row;
    for (auto& a : avatars) {
      a->presence = &presence;
      row.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets::all(12), a));
    }
    auto line = std::make_shared<ui::Row>(std::move(row));
    line->mainAxisSize = ui::MainAxisSize::min;
    h.pump(settings::testing::themed(std::make_shared<ui::ColoredBox>(
        ui::Color::rgb(0xFFFFFF), std::make_shared<ui::Align>(ui::Alignment::topLeft(), line))));
  }
  std::shared_ptr<Avatar> of(std::vector<core::Person> people, double size = 48) {
    return std::make_shared<Avatar>(std::move(people), size);
  }
  const ui::SemanticsNode* spoken(const std::string& label) {
    return h.root().semantics().findByLabel(label);
  }
};

TEST_F(AvatarTest, TheDotFollowsTheAnsweredPresence) {
  struct Case {
    std::string name;
    std::optional<PresenceSources::OwnPresence> own;
    std::optional<InboxPresence> inbox;
    std::string key;  // "" for no dot
    std::string label;
  };
  const InboxPresence inboxAway{"Chatnet", false, true, false, 5, {}};
  const InboxPresence inboxOnline{"Chatnet", true, false, false, {}, {}};
  const std::vector<Case> cases{
      {"own online over inbox away", PresenceSources::OwnPresence{true, false, false, {}}, inboxAway,
       "presence-online", "Ann, Online on Corvel"},
      {"online only outside", PresenceSources::OwnPresence{false, false, false, 1}, inboxOnline,
       "presence-online", "Ann, Online on Chatnet"},
      {"offline everywhere", PresenceSources::OwnPresence{false, false, false, 9},
       InboxPresence{"Chatnet", false, false, false, 3, {}}, "", "Ann"},
      {"busy and online", PresenceSources::OwnPresence{true, false, true, {}}, std::nullopt, "presence-busy",
       "Ann, Busy"},
      {"away", PresenceSources::OwnPresence{false, true, false, {}}, std::nullopt, "presence-away",
       "Ann, Away"},
      {"nothing known", std::nullopt, std::nullopt, "", "Ann"},
  };
  for (const Case& c : cases) {
    sources.ids = {{"@ann", "A"}};
    sources.own.clear();
    sources.inbox.clear();
    if (c.own) sources.own["A"] = *c.own;
    if (c.inbox) sources.inbox["@ann"] = *c.inbox;
    sources.bell.ring();
    show({of({person("@ann", "Ann")})});
    h.pump();
    for (const char* key : {"presence-online", "presence-busy", "presence-away"})
      EXPECT_EQ(h.byKey(ui::Key(key)).found(), c.key == key) << c.name << " " << key;
    EXPECT_TRUE(spoken(c.label)) << c.name;
  }
}

TEST_F(AvatarTest, APresenceChangeRedrawsTheDot) {
  sources.ids = {{"@ann", "A"}};
  show({of({person("@ann", "Ann")})});
  EXPECT_FALSE(h.byType<PresenceDot>().found());
  sources.own["A"] = {true, false, false, {}};
  sources.bell.ring();
  h.pump();
  EXPECT_TRUE(h.byKey(ui::Key("presence-online")).found());
  EXPECT_TRUE(spoken("Ann, Online on Corvel"));
}

TEST_F(AvatarTest, TheDotSitsAtTheBottomEndCorner) {
  sources.ids = {{"@ann", "A"}};
  sources.own["A"] = {true, false, false, {}};
  for (bool rightToLeft : {false, true}) {
    auto avatar = of({person("@ann", "Ann")});
    avatar->presence = &presence;
    h.pump(settings::testing::themed(
        std::make_shared<vendrel::VendrelDirectionality>(rightToLeft, std::make_shared<ui::Center>(avatar))));
    const ui::Rect face = h.byType<Avatar>().rect();
    const ui::Rect dot = h.byKey(ui::Key("presence-online")).rect();
    EXPECT_GT(dot.center().y, face.center().y) << rightToLeft;
    EXPECT_EQ(dot.center().x > face.center().x, !rightToLeft) << rightToLeft;
  }
}

TEST_F(AvatarTest, GroupsShowTwoFacesAndNoDot) {
  sources.ids = {{"@ann", "A"}, {"@bob", "B"}};
  sources.own["A"] = {true, false, false, {}};
  sources.own["B"] = {true, false, false, {}};
  show({of({person("@ann", "Ann"), person("@bob", "Bob"), person("@cy", "Cy")})});
  EXPECT_EQ(h.byType<core::PersonFace>().size(), 2u);
  EXPECT_FALSE(h.byType<PresenceDot>().found());
  EXPECT_TRUE(spoken("Ann, Bob, Cy"));
}

TEST_F(AvatarTest, NoPeopleGiveAnEmptyFace) {
  show({of({})});
  EXPECT_EQ(h.byType<core::PersonFace>().size(), 1u);
  EXPECT_FALSE(h.byType<PresenceDot>().found());
}

TEST_F(AvatarTest, PresenceCanBeLeftOutAndABadgeStillShows) {
  sources.ids = {{"@ann", "A"}};
  sources.own["A"] = {true, false, false, {}};
  auto quiet = of({person("@ann", "Ann")});
  quiet->showPresence = false;
  quiet->networkMark =
      ui::keyed(ui::Key("badge"), std::make_shared<ui::ColoredBox>(ui::Color::rgb(0x2266DD)));
  show({quiet});
  EXPECT_FALSE(h.byType<PresenceDot>().found());
  ASSERT_TRUE(h.byKey(ui::Key("badge")).found());
  // At the face's top end corner.
  const ui::Rect face = h.byType<Avatar>().rect();
  const ui::Rect badge = h.byKey(ui::Key("badge")).rect();
  EXPECT_GT(badge.center().x, face.center().x);
  EXPECT_LT(badge.center().y, face.center().y);
  EXPECT_TRUE(spoken("Ann"));
}

TEST_F(AvatarTest, Picture) {
  sources.ids = {{"@ann", "A"}, {"@bo", "B"}, {"@cy", "C"}};
  sources.own["A"] = {true, false, false, {}};
  sources.own["B"] = {false, false, true, {}};
  sources.own["C"] = {false, true, false, {}};
  auto listed = of({person("@cy", "Cy Young")}, 56);
  listed->inList = true;
  show({of({person("@ann", "Ann Lee")}), of({person("@bo", "Bo")}, 40), listed,
        of({person("@ann", "Ann Lee"), person("@bo", "Bo")}), of({person("+15550100", "")}, 32)});
  h.writePng(ZELKO_BINARY_DIR "/avatars.png");
}

TEST_F(AvatarTest, APictureTakesThePlaceOfTheInitialsOnceDecoded) {
  core::Sms sms;
  auto calls = std::make_shared<core::MemoryCalls>();
  sms.install(calls);
  std::vector<std::string> asked;
  calls->on("photo", [&](const base::Json& args) -> base::Json {
    asked.push_back(args.at("uri").get<std::string>());
    if (args.at("uri") == "content://gone") return nullptr;
    if (args.at("uri") == "content://junk") return base::Json::binary({1, 2, 3});
    return base::Json::binary(testing::pngOf(300, 200));
  });
  core::Person ann = person("@ann", "Ann Lee");
  ann.photo = "content://ann";
  core::Person gone = person("@bo", "Bo");
  gone.photo = "content://gone";
  core::Person junk = person("@cy", "Cy");
  junk.photo = "content://junk";
  std::vector<std::shared_ptr<Avatar>> avatars{of({ann}), of({gone}), of({junk}), of({junk, ann})};
  for (auto& a : avatars)
    a->sms = &sms;
  show(avatars);
  EXPECT_EQ(h.byType<core::PersonFace>().size(), 5u);
  testing::drainUntil(h, [&] { return h.byType<core::PersonFace>().size() <= 3u; });
  // Ann's two faces now show her picture; the missing and broken ones keep their initials.
  EXPECT_EQ(h.byType<core::PersonFace>().size(), 3u);
  EXPECT_TRUE(spoken("Ann Lee"));
  // The facade keeps the bytes: one ask serves both sizes, and showing the faces again asks nothing.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "content://ann"), 1);
  show(avatars);
  testing::drain(h, 3);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "content://ann"), 1);
  EXPECT_EQ(h.byType<core::PersonFace>().size(), 3u);
  h.writePng(ZELKO_BINARY_DIR "/avatar_pictures.png");
}

TEST_F(AvatarTest, BevelledChromeSquaresTheFaceAndTilesGroups) {
  // The app's own sheets with the bevelled chrome asked last.
  static const auto bevelled = [] {
    auto sheet = std::make_shared<vendrel::TokenSheet>(*settings::testing::settingsSheet());
    sheet->append(vendrel::TokenSheet::parse(":root { --app-chrome-style: bevel; }").rules());
    return std::shared_ptr<const vendrel::TokenSheet>(sheet);
  }();
  static auto typography = std::make_shared<const vendrel::VendrelTypography>();
  vendrel::installPangoFaceMeasurer();
  auto one = of({person("@ann", "Ann")});
  auto group = of({person("@ann", "Ann"), person("@bo", "Bo")});
  one->presence = group->presence = &presence;
  auto row = std::make_shared<ui::Row>(ui::Children{one, group});
  row->mainAxisSize = ui::MainAxisSize::min;
  h.pump(std::make_shared<vendrel::VendrelTheme>(
      std::nullopt, bevelled, vendrel::Attrs{{"platform", "desktop"}, {"theme", "light"}}, typography,
      std::make_shared<ui::Align>(ui::Alignment::topLeft(), row)));
  ASSERT_EQ(h.byType<core::PersonFace>().size(), 1u);
  EXPECT_TRUE(static_cast<const core::PersonFace&>(h.byType<core::PersonFace>().first().component()).square);
  EXPECT_EQ(h.byType<vendrel::AppIcon>().size(), 1u);
  EXPECT_TRUE(spoken("Ann, Bo"));
  h.writePng(ZELKO_BINARY_DIR "/avatars_bevel.png");
}

TEST(PresenceDotPart, KeysAndLabelsByState) {
  ui::Harness h{{200, 60}};
  const std::vector<std::pair<InboxPresence, std::string>> cases{
      {InboxPresence{"Corvel", true, false, true, {}, {}}, "Busy"},
      {InboxPresence{"Chatnet", true, false, false, {}, {}}, "Online on Chatnet"},
      {InboxPresence{"Corvel", false, true, false, {}, {}}, "Away"},
  };
  ui::Children dots;
  for (const auto& c : cases)
    dots.push_back(
        std::make_shared<ui::Padding>(ui::EdgeInsets::all(8), std::make_shared<PresenceDot>(c.first, 32)));
  dots.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets::all(8),
                                               std::make_shared<PresenceDot>(cases[0].first, 4)));
  auto row = std::make_shared<ui::Row>(std::move(dots));
  row->mainAxisSize = ui::MainAxisSize::min;
  h.pump(settings::testing::themed(std::make_shared<ui::ColoredBox>(
      ui::Color::rgb(0xFFFFFF), std::make_shared<ui::Align>(ui::Alignment::topLeft(), row))));
  for (const auto& c : cases)
    EXPECT_TRUE(h.root().semantics().findByLabel(c.second)) << c.second;
  EXPECT_EQ(h.byKey(ui::Key("presence-busy")).size(), 2u);
  EXPECT_EQ(h.byKey(ui::Key("presence-online")).rect().width, 32);
  h.writePng(ZELKO_BINARY_DIR "/presence_dots.png");
}

}  // namespace
}  // namespace doviridaz
