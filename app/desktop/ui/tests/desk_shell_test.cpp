#include "app/desktop/ui/desk_shell.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/shell/app_shell.h"
#include "app/core/shell/shell_pages.h"
#include "app/core/state/app_state.h"
#include "app/core/state/changelog.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/desktop/ui/desk_settings.h"
#include "app/looks/app_state_choices.h"
#include "app/settings/kit/settings_model.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"

namespace desktop {
namespace {

namespace ui = engine::ui;
using vendrel::make;

TEST(LinkLine, TheWayThePairingAndTheWaitingTexts) {
  struct Case {
    LinkGlance link;
    std::string line;
  };
  const std::vector<Case> cases = {
      {{true, false, std::nullopt, "Pixel", 0}, "Waiting for your phone"},
      {{true, false, std::nullopt, "Pixel", 1}, "Waiting for your phone · 1 text waiting"},
      {{true, false, std::nullopt, "Pixel", 2}, "Waiting for your phone · 2 texts waiting"},
      {{true, true, std::nullopt, "Pixel", 0}, "Your phone no longer has this pairing"},
      {{true, false, "local", "Pixel", 0}, "Connected over the local network"},
      {{true, false, "relay", "Pixel", 3}, "Connected through the relay · 3 texts waiting"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(linkLine(c.link), c.line);
}

TEST(LinkStatus, ShowsTheLineAndTheSealOnlyWhileThePhoneIsReached) {
  ui::Harness h{{480, 40}};
  h.pump(settings::testing::themed(make<LinkStatus>(LinkGlance{true, false, std::nullopt, "Pixel", 2})));
  h.settle();
  EXPECT_TRUE(h.byText("Waiting for your phone · 2 texts waiting").found());
  h.writePng(ZELKO_BINARY_DIR "/desk_link_status.png");
  bool sealed = false;
  for (auto* e : h.byType<ui::Semantics>().elements)
    sealed = sealed || static_cast<const ui::Semantics&>(e->component()).properties.label == "Sealed";
  EXPECT_FALSE(sealed);
  h.pump(settings::testing::themed(make<LinkStatus>(LinkGlance{true, false, "local", "Pixel", 0})));
  h.settle();
  EXPECT_TRUE(h.byText("Connected over the local network").found());
  for (auto* e : h.byType<ui::Semantics>().elements)
    sealed = sealed || static_cast<const ui::Semantics&>(e->component()).properties.label == "Sealed";
  EXPECT_TRUE(sealed);
}

class DeskShellTest : public ::testing::Test {
 protected:
  DeskShellTest() {
    sms.install(std::make_shared<core::MemoryCalls>());
    // The app's own sheets, as the desktop start gives them.
    core::rootSeams().sheet = [](const core::AppState&) { return settings::testing::settingsSheet(); };
  }
  ~DeskShellTest() override {
    core::rootSeams().sheet = nullptr;
    core::shellPages() = core::ShellPages{};
  }
  void show(DeskShellParts parts) {
    ui::MediaData media;
    media.size = {1280, 800};
    h.root().setMedia(media);
    h.pump(make<core::ZelkoDoviridazApp>(state, make<DeskShell>(std::move(parts))));
    h.settle();
  }
  const core::AppShell& appShell() {
    return static_cast<const core::AppShell&>(h.byType<core::AppShell>().first().component());
  }
  ui::Harness h{{1280, 800}};
  core::Sms sms;
  core::AppState state{sms};
};

TEST_F(DeskShellTest, WithoutALinkTheEmptyPaneAsksForAConversationAndNoBarShows) {
  show({});
  EXPECT_TRUE(h.byText("Choose a conversation").found());
  EXPECT_EQ(appShell().status, nullptr);
  h.writePng(ZELKO_BINARY_DIR "/desk_shell_empty.png");
  // The shell takes its pane away when it goes, so a later shell starts from nothing.
  h.pump(make<ui::SizedBox>(std::nullopt, std::nullopt));
  h.settle();
  EXPECT_FALSE(core::shellPages().base);
}

TEST_F(DeskShellTest, APairedPhoneOutOfReachBringsTheBarAndThePairedNote) {
  LinkGlance link{true, false, std::nullopt, "Pixel 8", 1};
  show({[&link] { return std::optional<LinkGlance>(link); }});
  EXPECT_TRUE(
      h.byText("Paired with Pixel 8. What you send goes through it, sealed between the two.").found());
  ASSERT_NE(appShell().status, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<const LinkStatus>(appShell().status), nullptr);
  h.writePng(ZELKO_BINARY_DIR "/desk_shell_paired.png");
  // Once the phone is reached the bar goes.
  link.way = "relay";
  h.pump(make<core::ZelkoDoviridazApp>(
      state, make<DeskShell>(DeskShellParts{[&link] { return std::optional<LinkGlance>(link); }})));
  h.settle();
  EXPECT_EQ(appShell().status, nullptr);
}

bool hasSection(const std::string& id) {
  for (const auto& section : settings::SettingsSources::around({}, false))
    if (section.id == id) return true;
  return false;
}

TEST_F(DeskShellTest, TheShellAddsTheAboutSectionForAsLongAsItStands) {
  show({});
  EXPECT_TRUE(hasSection("mac-about"));
  // Sections whose panes this build cannot show stay out of the list.
  for (const char* absent : {"phone", "gmessages", "kept", "mac-updates"})
    EXPECT_FALSE(hasSection(absent)) << absent;
  EXPECT_TRUE(settings::SettingsSources::around({}, true).empty());
  h.pump(make<ui::SizedBox>(std::nullopt, std::nullopt));
  h.settle();
  EXPECT_FALSE(hasSection("mac-about"));
}

TEST_F(DeskShellTest, TheAboutPaneNamesTheVersionAndWhatTheComputerKeeps) {
  looks::AppStateChoices choices(state);
  settings::SettingsModel model(choices);
  const settings::SettingsSection about = DeskSettings::about();
  EXPECT_EQ(about.summaryFor(model), "Corvel for Linux " + std::string(core::kAppVersion));
  ui::Harness pane{{640, 640}};
  pane.pump(settings::testing::themed(make<vendrel::BuildHere>([&](ui::BuildContext& context) -> ui::Child {
    auto column = make<ui::Column>(about.pane(context, model));
    return make<ui::Padding>(ui::EdgeInsets::all(16), column);
  })));
  pane.settle();
  EXPECT_TRUE(pane.byText("Version").found());
  EXPECT_TRUE(pane.byText(std::string(core::kAppVersion)).found());
  EXPECT_TRUE(pane.byText("What this computer keeps").found());
  pane.writePng(ZELKO_BINARY_DIR "/desk_settings_about.png");
}

}  // namespace
}  // namespace desktop
