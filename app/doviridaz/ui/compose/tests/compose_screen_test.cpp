#include "app/doviridaz/ui/compose/compose_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/clock.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/semantics.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;
using std::chrono::milliseconds;

class ComposeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Clock::setCurrent(&clock);
    sms.install(calls);
    calls->on("searchContacts", [](const Json& a) -> Json {
      if (!a["query"].get<std::string>().empty()) return Json::array();
      return Json::array({{{"address", "+15550101"}, {"name", "Ann Lee"}, {"label", "mobile"}},
                          {{"address", "+15550102"}, {"name", "Bo"}, {"label", ""}}});
    });
    calls->on("threadFor", [this](const Json& a) -> Json {
      asked = a["addresses"];
      return 42;
    });
  }
  void TearDown() override { base::Clock::setCurrent(nullptr); }
  ui::Child screen(bool bevel = false) {
    auto page = std::make_shared<ComposeScreen>(sms, networks, std::string("Join me on Corvel"));
    page->onOpen = [this](std::int64_t thread, const std::vector<core::Person>& people,
                          const std::optional<std::string>& draft) {
      opened = thread;
      openedWith = people.size();
      openedDraft = draft;
    };
    if (!bevel) return settings::testing::themed(page);
    return settings::testing::bevelled(page);
  }
  void wait(ui::Harness& h, int ms = 200) {
    clock.advance(milliseconds(ms));
    for (int i = 0; i < 4; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  base::FakeClock clock;
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  NetworkPeople networks;
  Json asked;
  std::optional<std::int64_t> opened;
  std::size_t openedWith = 0;
  std::optional<std::string> openedDraft;
};

TEST_F(ComposeScreenTest, OpensWithThePlatformsAnswerAndPicksIntoChips) {
  ui::Harness h({480, 720});
  h.pump(screen());
  wait(h);
  EXPECT_TRUE(h.byText("New message").found());
  EXPECT_TRUE(h.byText("Ann Lee").found());
  EXPECT_TRUE(h.byText("mobile · +15550101").found());
  EXPECT_TRUE(h.byText("Name or number").found());
  h.tap(h.byKey(ui::Key("compose-next")));
  wait(h);
  EXPECT_FALSE(opened) << "Next waits for someone";

  h.tap(h.byKey(ui::Key("contact-+15550101")));
  wait(h);
  EXPECT_TRUE(h.byKey(ui::Key("chip-+15550101")).found());
  EXPECT_TRUE(h.byText("Add someone else").found());
  h.tap(h.byKey(ui::Key("contact-+15550101")));
  wait(h);
  EXPECT_EQ(h.byKey(ui::Key("chip-+15550101")).size(), 1u) << "picked once";

  // The field has the focus again after a pick.
  h.typeText("+1 (555) 010-9");
  wait(h);
  EXPECT_TRUE(h.byText("Send to +1 (555) 010-9").found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/compose_screen.png"));
  h.tap(h.byKey(ui::Key("compose-next")));
  wait(h);
  EXPECT_EQ(asked, Json::array({"+15550101", "+1 (555) 010-9"}));
  EXPECT_EQ(opened, 42);
  EXPECT_EQ(openedWith, 2u);
  EXPECT_EQ(openedDraft, "Join me on Corvel");
}

TEST_F(ComposeScreenTest, ATappedChipGoesAndEnterWithANameAndNobodyPickedDoesNothing) {
  ui::Harness h({480, 720});
  h.pump(screen());
  wait(h);
  h.tap(h.byKey(ui::Key("compose-to")));
  h.typeText("Ann");
  wait(h);
  h.key(ui::keys::enter);
  wait(h);
  EXPECT_FALSE(opened);
  h.tap(h.byKey(ui::Key("compose-to")));
  for (int i = 0; i < 3; ++i)
    h.key(ui::keys::backspace);
  wait(h);
  h.tap(h.byKey(ui::Key("contact-+15550102")));
  wait(h);
  ASSERT_TRUE(h.byKey(ui::Key("chip-+15550102")).found());
  // The chip says what a press does, and a screen reader can press it.
  h.root().semantics().update(*h.root().rootElement());
  const auto* chip = h.root().semantics().findByLabel("Remove Bo");
  ASSERT_TRUE(chip);
  EXPECT_TRUE(h.root().semantics().perform(chip->id, ui::SemanticsAction::tap));
  wait(h);
  EXPECT_FALSE(h.byKey(ui::Key("chip-+15550102")).found());
  EXPECT_TRUE(h.byText("Name or number").found());
}

TEST_F(ComposeScreenTest, TheDialupLookStandsOnTheChromeWithARaisedNext) {
  ui::Harness h({480, 720});
  h.pump(screen(true));
  wait(h);
  h.tap(h.byKey(ui::Key("contact-+15550101")));
  wait(h);
  ASSERT_TRUE(h.byText("Next").found());
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/compose_screen_dialup.png"));
  h.tap(h.byKey(ui::Key("compose-next")));
  wait(h);
  EXPECT_EQ(opened, 42);
}

}  // namespace
}  // namespace doviridaz
