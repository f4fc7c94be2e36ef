#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/settings/kit/pane_section.h"
#include "app/settings/kit/setting_row.h"
#include "app/settings/section_table.h"
#include "app/settings/settings_search.h"
#include "app/settings/settings_section.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/ui_types.h"

namespace settings {
namespace {

namespace ui = engine::ui;
using vendrel::make;

SettingsSection section(const std::string& id, const std::string& group, ui::Children rows = {}) {
  SettingsSection s;
  s.id = id;
  s.group = group;
  s.title = id;
  s.hue = "blue";
  s.icon = "bell";
  s.pane = [rows, id](ui::BuildContext&, SettingsModel&) {
    return ui::Children{make<PaneSection>(id + " things", rows)};
  };
  return s;
}

std::vector<std::string> ids(const std::vector<SettingsSection>& sections) {
  std::vector<std::string> out;
  for (const auto& s : sections)
    out.push_back(s.id);
  return out;
}

class SectionsTest : public ::testing::Test {
 protected:
  void TearDown() override { SettingsSources::clear(); }
  looks::MemoryChoices choices;
  SettingsModel model{choices};
};

TEST_F(SectionsTest, SourcesAroundTheOwnSections) {
  auto before = std::make_shared<const std::function<std::vector<SettingsSection>()>>(
      [] { return std::vector<SettingsSection>{section("b1", "app")}; });
  auto after = std::make_shared<const std::function<std::vector<SettingsSection>()>>([] {
    auto phoneOnly = section("a2", "app");
    phoneOnly.where = SettingsWhere::phone;
    return std::vector<SettingsSection>{section("a1", "app"), section("p1", "plugins"), phoneOnly};
  });
  SettingsSources::add(before, true);
  SettingsSources::add(after);
  auto all = SettingsSources::around({section("own", "me")}, false);
  EXPECT_EQ(ids(all), (std::vector<std::string>{"p1", "b1", "own", "a1"}));
  std::function<void()> heard;
  SettingsSources::Watch watch{[&heard](std::function<void()> fn) {
                                 heard = std::move(fn);
                                 return 7;
                               },
                               [&heard](int) { heard = nullptr; }};
  SettingsSources::add(before, false, {watch});
  EXPECT_EQ(ids(SettingsSources::around({section("own", "me")}, true)),
            (std::vector<std::string>{"p1", "own", "a1", "a2", "b1"}));
  ASSERT_EQ(SettingsSources::watched().size(), 1u);
  {
    SettingsModel watching(choices);
    int told = 0;
    watching.addListener([&told] { ++told; });
    for (const auto& w : SettingsSources::watched())
      watching.watch(w.listen, w.unlisten);
    heard();
    EXPECT_EQ(told, 1);
  }
  EXPECT_FALSE(heard);  // the model let go when it went
  SettingsSources::remove(before);
  EXPECT_TRUE(SettingsSources::watched().empty());
}

TEST_F(SectionsTest, FirstSectionSkipsPlugins) {
  auto plugins = section("p", "plugins");
  auto own = section("o", "me");
  EXPECT_EQ(settingsFirst({plugins, own})->id, "o");
  EXPECT_EQ(settingsFirst({plugins})->id, "p");
  auto hidden = own.within("x", false);
  EXPECT_FALSE(settingsFirst({hidden}));
}

TEST_F(SectionsTest, FoldedSections) {
  auto a = section("a", "look").within("g", false);
  auto b = section("b", "look").within("g", false);
  auto folded = settingsFolded("me", "indigo", "sun-moon", "g", "Group", {a, b});
  EXPECT_FALSE(folded.shows);  // every member shows everywhere without a test
  ui::Harness h;
  h.pump(make<ui::SizedBox>(1.0, 1.0));
  auto& context = *h.root().rootElement();
  auto views = folded.pane(context, model);
  ASSERT_EQ(views.size(), 4u);  // heading, a's pane, heading, b's pane
  EXPECT_TRUE(dynamic_cast<const SettingsPartHeading*>(views[0].get()));
  auto single = settingsFolded("me", "indigo", "sun-moon", "g", "Group", {a});
  EXPECT_EQ(single.pane(context, model).size(), 1u);
  auto sameTitle = section("g2", "look").within("g2", false);
  sameTitle.title = "Group";
  auto views2 = settingsFolded("me", "indigo", "x", "g2", "Group", {sameTitle, b}).pane(context, model);
  EXPECT_FALSE(dynamic_cast<const SettingsPartHeading*>(views2[0].get()));
  EXPECT_EQ(views2[0]->key, ui::Key("settings-part-g2"));
  auto phoneOnly = section("c", "look").within("g", false);
  phoneOnly.where = SettingsWhere::phone;
  auto onlyPhone = settingsFolded("me", "indigo", "x", "g", "Group", {phoneOnly});
  ASSERT_TRUE(onlyPhone.shows);
  EXPECT_EQ(onlyPhone.shows(model), false);
}

TEST_F(SectionsTest, GroupLabelsAndThousands) {
  EXPECT_EQ(settingsGroupLabel("app", false), "This computer");
  EXPECT_EQ(settingsGroupLabel("app", true), "App");
  EXPECT_EQ(settingsGroupLabel("messages", false), "Conversations");
  EXPECT_EQ(settingsGroupLabel("odd", false), "odd");
  EXPECT_EQ(thousands(999), "999");
  EXPECT_EQ(thousands(1000), "1,000");
  EXPECT_EQ(thousands(1234567), "1,234,567");
  EXPECT_EQ(thousands(-100000), "-100,000");
}

TEST_F(SectionsTest, SearchFindsSectionsThenRows) {
  ui::Harness h;
  h.pump(make<ui::SizedBox>(1.0, 1.0));
  auto& context = *h.root().rootElement();
  auto rowA = make<SettingRow>("Notification sounds");
  rowA->detail = "Chimes";
  auto rowTwice = make<SettingRow>("Notification sounds");
  auto sounds = section("sounds", "look", {rowA, rowTwice, make<SettingRow>("sounds")});
  sounds.summary = [](SettingsModel&) -> std::optional<std::string> { return "On · 33%"; };
  auto other = section("other", "me", {make<SettingRow>("Nothing here")});
  auto hits = searchSettings(context, model, {sounds, other}, "sou");
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_FALSE(hits[0].words);  // the section itself first
  EXPECT_EQ(hits[1].words, "sounds things");
  EXPECT_EQ(hits[2].words, "Notification sounds");  // once, though the pane shows it twice
  EXPECT_TRUE(searchSettings(context, model, {sounds}, "  ").empty());
  EXPECT_EQ(searchSettings(context, model, {sounds}, "chim not").size(), 1u);
  std::vector<SettingsSection> many;
  ui::Children rows;
  for (int i = 0; i < 50; ++i)
    rows.push_back(make<SettingRow>("Row " + std::to_string(i)));
  EXPECT_EQ(searchSettings(context, model, {section("big", "me", rows)}, "row").size(), kMaxSettingsHits);
}

TEST_F(SectionsTest, MembersOpenInsideTheirParent) {
  auto a = section("a", "look").within("g", false);
  auto b = section("b", "look").within("g", false);
  auto folded = settingsFolded("me", "indigo", "x", "g", "Group", {a, b});
  std::vector<SettingsSection> all = {folded, a, b};
  auto [withWords, words] = settingsOpenedAt(a, all, model, std::string("Row"));
  EXPECT_EQ(withWords.id, "g");
  EXPECT_EQ(words, "Row");
  auto [atHeading, heading] = settingsOpenedAt(a, all, model, std::nullopt);
  EXPECT_EQ(atHeading.id, "g");
  EXPECT_EQ(heading, "a");
  auto [alone, none] =
      settingsOpenedAt(a, {settingsFolded("me", "i", "x", "g", "Group", {a}), a}, model, std::nullopt);
  EXPECT_EQ(alone.id, "g");
  EXPECT_FALSE(none);
  auto apart = section("c", "look").within("g", true);
  EXPECT_EQ(settingsOpenedAt(apart, all, model, std::nullopt).first.id, "c");
}

TEST_F(SectionsTest, TheTableHoldsTheBuiltPanes) {
  auto own = ownSections();
  EXPECT_EQ(ids(own), (std::vector<std::string>{"look", "effects", "sounds", "app-lock"}));
  EXPECT_EQ(own[3].group, "privacy");
  EXPECT_TRUE(own[0].listed);
  EXPECT_FALSE(own[1].listed);
  EXPECT_EQ(own[1].parent, "look");
  EXPECT_EQ(own[1].summaryFor(model), "On · 20 effects");
  choices.values["effects"] = "off";
  EXPECT_EQ(own[1].summaryFor(model), "Off");
  EXPECT_EQ(own[0].summaryFor(model), "Off");  // the first member that shows gives the group's summary
}

TEST(SettingsModelTest, FollowsTheAppState) {
  core::Sms sms;
  sms.install(std::make_shared<core::MemoryCalls>());
  core::AppState state(sms);
  looks::AppStateChoices choices(state);
  SettingsModel model(choices);
  int told = 0;
  model.addListener([&told] { ++told; });
  state.set("effects", "off");  // changed elsewhere
  EXPECT_EQ(told, 1);
  model.setFlag("effects", true);  // changed here: told once, by the app state
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(model.state().flag("effects"));
}

}  // namespace
}  // namespace settings
