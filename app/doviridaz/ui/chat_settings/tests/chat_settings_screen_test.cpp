#include "app/doviridaz/ui/chat_settings/chat_settings_screen.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

class ChatSettingsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(calls);
    calls->threads()[7] = Json{{"id", 7}, {"date", 1000}, {"muted", true}};
    calls->answer("e2e", Json{{"address", "+15550101"}, {"state", "on"}});
  }
  ui::Child screen(bool dark = false) {
    return settings::testing::themed(
        std::make_shared<ChatSettingsScreen>(
            sms, state, 7,
            std::vector<core::Person>{
                core::Person{"+15550101", std::string("Ann Lee"), std::nullopt, std::nullopt}}),
        dark);
  }
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link);
  core::AppState state;
};

TEST_F(ChatSettingsScreenTest, ShowsStoredSwitchesAndCopiesAnAddress) {
  ui::Harness h({480, 1200});
  h.pump(screen());
  settle(h);
  EXPECT_TRUE(h.byText("Ann Lee").found());
  EXPECT_TRUE(h.byText("Encrypted").found());
  EXPECT_TRUE(h.byText("On the phone: messages still arrive, quietly.").found());
  h.tap(h.byText("Ann Lee").elements.back()->globalRect().center());
  settle(h);
  EXPECT_EQ(h.host().clipboard, "+15550101");
  EXPECT_TRUE(h.byText("Number copied").found());
  h.tap(h.byKey(ui::Key("archive-row")));
  settle(h);
  EXPECT_TRUE(h.byText("Move back to Messages").found());
  EXPECT_TRUE(calls->threads()[7]["archived"].get<bool>());
}

TEST_F(ChatSettingsScreenTest, APhoneGroupIsNamedFromItsField) {
  calls = std::make_shared<core::MemoryCalls>(core::CallsKind::link, std::set<std::string>{"threadName"});
  calls->threads()[7] = Json{{"id", 7}, {"date", 1000}};
  sms.install(calls);
  ui::Harness h({480, 800});
  h.pump(settings::testing::themed(std::make_shared<ChatSettingsScreen>(
      sms, state, 7,
      std::vector<core::Person>{core::Person{"+1", std::string("Ann"), std::nullopt, std::nullopt},
                                core::Person{"+2", std::string("Bo"), std::nullopt, std::nullopt}})));
  settle(h);
  EXPECT_TRUE(h.byText("2 people").found() || h.byText("2 PEOPLE").found());
  ASSERT_TRUE(h.byKey(ui::Key("group-name-")).found());
  h.tap(h.byKey(ui::Key("group-name-")));
  h.typeText("Book club");
  h.key(0xff0d);
  settle(h);
  EXPECT_TRUE(h.byText("Named Book club").found());
  EXPECT_TRUE(h.byKey(ui::Key("group-name-Book club")).found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/chat_settings_group.png"));
}

TEST_F(ChatSettingsScreenTest, PicturesInLightAndDark) {
  for (bool dark : {false, true}) {
    ui::Harness h({480, 800});
    h.pump(screen(dark));
    settle(h);
    std::string path = std::string(ZELKO_BINARY_DIR) + "/chat_settings_" + (dark ? "dark" : "light") + ".png";
    EXPECT_TRUE(h.writePng(path)) << path;
  }
}

}  // namespace
}  // namespace doviridaz
