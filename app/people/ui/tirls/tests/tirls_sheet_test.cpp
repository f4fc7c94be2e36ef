#include "app/people/ui/tirls/tirls_sheet.h"

#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/core/state/app_state.h"
#include "app/core/state/root_seams.h"
#include "app/core/state/zelko_doviridaz_app.h"
#include "app/people/me/me.h"
#include "app/people/ui/tirls/tirl_flame.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"

namespace me {
namespace {

namespace ui = engine::ui;

class TirlsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::Sms::instance().install(std::make_shared<core::MemoryCalls>());
    core::rootSeams().sheet = [](const core::AppState&) { return settings::testing::settingsSheet(); };
    Me::instance().takeGifts();
  }
  void TearDown() override {
    core::rootSeams().sheet = nullptr;
    Me::instance()._takeLocked(nullptr);
  }
  void pump() {
    ui::MediaData media;
    media.size = {700, 900};
    h.root().setMedia(media);
    h.resize({700, 900});
    auto chip = std::make_shared<TirlsChip>();
    h.pump(std::make_shared<core::ZelkoDoviridazApp>(
        settings, std::make_shared<ui::Align>(ui::Alignment{-1, -1},
                                              std::make_shared<ui::Padding>(ui::EdgeInsets::all(16), chip))));
    settle();
  }
  void settle() {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.settle();
    }
  }
  core::Sms sms;
  core::AppState settings{sms};
  ui::Harness h{{700, 900}};
};

TEST_F(TirlsSheetTest, TheChipShowsLockedCreditAndOpensTheSheet) {
  Me::instance()._takeTirls(base::Json{{"n", 0}});
  const base::Json locked{{"n", 250},
                          {"list", {{{"n", 200}, {"until", "grown"}}, {{"n", 50}, {"until", "friend"}}}}};
  Me::instance()._takeLocked(&locked);
  pump();
  EXPECT_TRUE(h.byKey("tirls-chip-locked").found());
  EXPECT_TRUE(h.byText("250").found());
  EXPECT_LT(h.byKey("tirls").rect().width, 120);
  h.tap(h.byKey("tirls"));
  settle();
  ASSERT_TRUE(h.byKey("tirls-sheet").found());
  EXPECT_TRUE(h.byKey("tirls-locked").found());
  EXPECT_TRUE(h.byText("Account: 30 days to go").found());
  EXPECT_TRUE(h.byText("Phone number: not verified yet").found());
  EXPECT_FALSE(h.byKey("tirls-locked-verify").found());  // no settings page to send the user to yet
  EXPECT_FALSE(h.byKey("tirls-invite").found());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/tirls_sheet.png"));
}

TEST_F(TirlsSheetTest, GiftsAreAnnouncedOnce) {
  Me::instance()._takeTirls(base::Json{{"n", 12'345}});
  pump();
  EXPECT_TRUE(h.byText("12.3k").found());
  EXPECT_FALSE(h.byKey("tirls-chip-locked").found());
  Me::instance()._heard(base::Json{{"dir", "tirls-gifts"},
                                   {"list", {{{"g", "a"}, {"tirls", 10}}, {{"g", "b"}, {"tirls", 20}}}}});
  settle();
  EXPECT_TRUE(h.byText("You got 30 tessarin").found());
  EXPECT_TRUE(h.byText("10 tessarin").found());
  EXPECT_TRUE(Me::instance().gifts().value().empty());
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/tirls_gifts.png"));
}

}  // namespace
}  // namespace me

namespace me {
namespace {

TEST(TirlFlame, TwinklesWhenItsCountGrows) {
  engine::ui::Harness h{{120, 60}};
  auto scene = [](std::int64_t count) {
    auto row = std::make_shared<engine::ui::Row>(
        engine::ui::Children{std::make_shared<engine::ui::Padding>(engine::ui::EdgeInsets::all(12),
                                                                   std::make_shared<TirlFlame>(32, count)),
                             std::make_shared<engine::ui::Padding>(engine::ui::EdgeInsets::all(12),
                                                                   std::make_shared<TirlFlame>(32, 9))});
    return settings::testing::themed(row);
  };
  h.pump(scene(5));
  h.settle();
  h.pump(scene(6));
  h.advance(engine::ui::ms(450));
  EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/tirls_flame.png"));
  h.pump(scene(4));  // a smaller count does not start another
  h.advance(engine::ui::ms(600));
  h.settle();
}

}  // namespace
}  // namespace me
