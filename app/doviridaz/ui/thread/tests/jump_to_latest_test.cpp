#include "app/doviridaz/ui/thread/jump_to_latest.h"

#include <gtest/gtest.h>

#include "app/doviridaz/ui/thread/chat_list_view.h"
#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/render_component.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;

struct Chat {
  int rows = 400;
  std::vector<std::string> incoming;  // newest first
};

// The app's sheet with the retro chrome's bevel turned on, in light or dark.
ui::Child bevelled(ui::Child child, bool dark = false) {
  static auto sheet = [] {
    auto out = std::make_shared<vendrel::TokenSheet>(*settings::testing::settingsSheet());
    // A retro palette like the dial-up looks give, so the pictures show the bevel.
    out->append(vendrel::TokenSheet::parse(":root { --app-chrome-style:  bevel ; --app-chrome: #c0c0c0; "
                                           "--app-on-chrome: #000000; --app-bevel-hi: #ffffff; "
                                           "--app-bevel-lo: #808080; --app-bevel-dark: #000000; "
                                           "--vendrel-bg: #008080; }")
                    .rules());
    return std::shared_ptr<const vendrel::TokenSheet>(out);
  }();
  static auto typography = std::make_shared<const vendrel::VendrelTypography>();
  vendrel::installPangoFaceMeasurer();
  return std::make_shared<vendrel::VendrelTheme>(
      std::nullopt, sheet, vendrel::Attrs{{"platform", "desktop"}, {"theme", dark ? "dark" : "light"}},
      typography, std::move(child));
}

enum class Look { plain, dark, dialup };

struct JumpTest : ::testing::Test {
  ui::Harness h{{400, 700}};
  std::string spot = "sms:77";
  ChatScrollController c{[this] { return spot; }};
  std::shared_ptr<Chat> chat = std::make_shared<Chat>();

  void TearDown() override {
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
    ScrollMemory::forgetAll("");
    RowHeights::forgetAll("");
  }
  Look look = Look::plain;
  ui::Child app() {
    auto data = chat;
    auto list = std::make_shared<ChatListView>(
        c, spot, data->rows,
        [](int i) -> ui::Child {
          return ui::keyed(ui::Key("row-" + std::to_string(i)),
                           std::make_shared<ui::SizedBox>(std::nullopt, 50.0));
        },
        [](int i) { return "m:" + std::to_string(i); });
    auto jump = std::make_shared<JumpToLatest>(
        c, spot,
        [data](int i) -> std::optional<std::string> {
          if (i < static_cast<int>(data->incoming.size())) return data->incoming[i];
          return std::nullopt;
        },
        ui::EdgeInsets{0, 0, 16, 16}, list);
    // A ground so the arrow's pictures show it against the page.
    ui::Child page = std::make_shared<vendrel::BuildHere>([jump](ui::BuildContext& context) -> ui::Child {
      const auto& tokens = vendrel::VendrelTheme::of(context);
      return std::make_shared<ui::ColoredBox>(vendrel::toUi(tokens.color("vendrel-bg")), jump);
    });
    if (look == Look::dialup) return bevelled(page);
    return settings::testing::themed(page, look == Look::dark);
  }
  void open() {
    h.pump(app());
    h.pump();
  }
  // Scrolled `pixels` up from the newest end while `count` messages come in after sms:1, from sms:`first` on.
  void scrolledUpWhileMoreArrive(double pixels, int count, int first) {
    chat->incoming = {"sms:1"};
    open();
    c.jumpTo(pixels);
    h.pump();
    for (int i = 0; i < count; ++i)
      chat->incoming.insert(chat->incoming.begin(), "sms:" + std::to_string(first + i));
    h.pump(app());
  }
  // The arrow's opacity once its fade has run its course.
  double arrowOpacity() {
    h.advance(ui::ms(300));
    return opacityNow();
  }
  double opacityNow() {
    auto f = h.byKey(ui::Key("jump-to-latest"));
    if (!f.found()) return -1;
    for (ui::Element* e = &f.first(); e; e = e->parent())
      if (auto* o = dynamic_cast<const ui::Opacity*>(&e->component())) return o->opacity;
    return -1;
  }
};

TEST_F(JumpTest, FirstOpenStartsAtTheNewestEndWithoutTheArrow) {
  chat->incoming = {"sms:9"};
  open();
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_EQ(arrowOpacity(), 0);
  c.jumpTo(100);
  h.pump();
  chat->incoming.insert(chat->incoming.begin(), "sms:10");
  h.pump(app());
  h.pump();
  // sms:9 was seen at the newest end, so only the new one counts.
  EXPECT_EQ(arrowOpacity(), 1);
  EXPECT_TRUE(h.byText("1").found());
}

TEST_F(JumpTest, ArrowShowsBeyondOneScreen) {
  open();
  c.jumpTo(300);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 0);
  c.jumpTo(701);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 1);
  c.jumpTo(60);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 1) << "stays until the newest end";
  c.jumpTo(40);
  h.pump();
  EXPECT_EQ(arrowOpacity(), 0);
}

TEST_F(JumpTest, ReturnsToTheRememberedPlaceUnderTheSameFit) {
  open();
  c.jumpTo(3000);
  h.pump();
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
  auto kept = ScrollMemory::of(spot);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->offset, 3000);
  EXPECT_EQ(kept->fit, "400|zelko|100");

  ChatScrollController again{[this] { return spot; }};
  ChatScrollController* was = &c;
  (void)was;
  auto list = std::make_shared<ChatListView>(
      again, spot, chat->rows,
      [](int) -> ui::Child { return std::make_shared<ui::SizedBox>(std::nullopt, 50.0); },
      [](int i) { return "m:" + std::to_string(i); });
  h.pump(settings::testing::themed(std::make_shared<JumpToLatest>(
      again, spot, [](int) { return std::optional<std::string>(); }, ui::EdgeInsets{}, list)));
  h.pump();
  EXPECT_EQ(again.pixels(), 3000);
  EXPECT_EQ(arrowOpacity(), 1) << "a resumed place shows the arrow at once";
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
}

TEST_F(JumpTest, AnotherWidthForgetsThePlaceAndTheHeights) {
  ScrollMemory::keep(spot, "820|zelko|100", std::nullopt, 3000);
  auto table = RowHeights::named(spot);
  open();
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_FALSE(ScrollMemory::of(spot));
  EXPECT_EQ(arrowOpacity(), 0);
}

TEST_F(JumpTest, RestoreFollowsTheListWhileItLoadsThenGivesUp) {
  chat->rows = 20;  // 1000 pixels: the place at 3000 cannot be reached yet
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  open();
  EXPECT_NEAR(c.pixels(), 300, 0.01);
  chat->rows = 60;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), 2300, 0.01);
  chat->rows = 100;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), 3000, 0.01);
  EXPECT_FALSE(c.maxExtent() < 3000);
}

TEST_F(JumpTest, RestoreStopsWhenTheListStopsGrowing) {
  chat->rows = 20;
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  open();
  h.advance(ui::ms(2000));
  chat->rows = 100;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), 300, 0.01) << "gave up and stays where it is";
}

TEST_F(JumpTest, ADragDuringTheRestoreStopsIt) {
  chat->rows = 20;
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  open();
  h.drag({200, 300}, {0, -100});
  double after = c.pixels();
  chat->rows = 100;
  h.pump(app());
  h.pump();
  EXPECT_NEAR(c.pixels(), after, 0.01);
}

TEST_F(JumpTest, BadgeCountsUpToNinetyNinePlus) {
  scrolledUpWhileMoreArrive(100, 150, 1000);
  h.pump();
  EXPECT_TRUE(h.byText("99+").found());
  EXPECT_EQ(JumpToLatest::badgeText(100), "99+");
  EXPECT_EQ(JumpToLatest::badgeText(99), "99");
}

TEST_F(JumpTest, PressingTheArrowGoesBackToTheNewestEnd) {
  chat->rows = 1000;
  scrolledUpWhileMoreArrive(10000, 1, 2);
  h.pump();
  h.tap(h.byKey(ui::Key("jump-to-latest")));
  EXPECT_NEAR(c.pixels(), 700, 80);
  h.advance(ui::ms(300));
  EXPECT_EQ(c.pixels(), 0);
  EXPECT_FALSE(h.byText("1").found());
  EXPECT_EQ(arrowOpacity(), 0);
}

TEST_F(JumpTest, LeavingRemembersOnlyAPlaceAwayFromTheNewestEnd) {
  open();
  c.jumpTo(40);
  h.pump();
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
  EXPECT_FALSE(ScrollMemory::of(spot));

  chat->rows = 20;
  ScrollMemory::keep(spot, "400|zelko|100", std::nullopt, 3000);
  ChatScrollController again{[this] { return spot; }};
  auto list = std::make_shared<ChatListView>(
      again, spot, chat->rows,
      [](int) -> ui::Child { return std::make_shared<ui::SizedBox>(std::nullopt, 50.0); },
      [](int i) { return "m:" + std::to_string(i); });
  h.pump(settings::testing::themed(std::make_shared<JumpToLatest>(
      again, spot, [](int) { return std::optional<std::string>(); }, ui::EdgeInsets{}, list)));
  h.pump(std::make_shared<ui::SizedBox>(1, 1));
  EXPECT_EQ(ScrollMemory::of(spot)->offset, 3000) << "the place still wanted";
}

// The arrow fades in over 160 ms and grows from 0.8 with a little overshoot over 180 ms; it fades out the
// same way.
TEST_F(JumpTest, TheArrowFadesInAndOut) {
  open();
  c.jumpTo(701);
  h.pump();
  EXPECT_EQ(opacityNow(), 0) << "nothing has moved yet";
  h.advance(ui::ms(64));
  const double early = opacityNow();
  const double earlyWidth = h.byKey(ui::Key("jump-to-latest")).rect().width;
  EXPECT_GT(early, 0.2);
  EXPECT_LT(early, 0.95);
  EXPECT_GT(earlyWidth, 44 * 0.8);
  EXPECT_LT(earlyWidth, 44 * 1.0);
  h.advance(ui::ms(64));
  const double later = opacityNow();
  EXPECT_GT(later, early);
  EXPECT_LT(later, 1);
  // Ease-out-back overshoots past full size before it settles.
  EXPECT_GT(h.byKey(ui::Key("jump-to-latest")).rect().width, 44);
  h.advance(ui::ms(100));
  EXPECT_EQ(opacityNow(), 1);
  EXPECT_NEAR(h.byKey(ui::Key("jump-to-latest")).rect().width, 44, 0.01);

  c.jumpTo(40);
  h.pump();
  h.advance(ui::ms(64));
  const double fading = opacityNow();
  EXPECT_GT(fading, 0.05);
  EXPECT_LT(fading, 0.8);
  EXPECT_LT(h.byKey(ui::Key("jump-to-latest")).rect().width, 44);
  h.advance(ui::ms(160));
  EXPECT_EQ(opacityNow(), 0);
}

TEST_F(JumpTest, ReducedMotionShowsAndHidesTheArrowAtOnce) {
  auto media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  open();
  c.jumpTo(701);
  h.pump();
  h.pump();
  EXPECT_EQ(opacityNow(), 1);
  EXPECT_NEAR(h.byKey(ui::Key("jump-to-latest")).rect().width, 44, 0.01);
  c.jumpTo(40);
  h.pump();
  h.pump();
  EXPECT_EQ(opacityNow(), 0);
}

TEST_F(JumpTest, DialupChromeDrawsARaisedSquareButtonWithASquareBadge) {
  look = Look::dialup;
  scrolledUpWhileMoreArrive(100, 1, 2);
  EXPECT_EQ(arrowOpacity(), 1);
  auto arrow = h.byKey(ui::Key("jump-to-latest"));
  ASSERT_TRUE(arrow.found());
  ui::Rect r = arrow.rect();
  EXPECT_NEAR(r.width, 40, 0.01);
  EXPECT_NEAR(r.height, 40, 0.01);
  EXPECT_NEAR(r.right(), 400 - 16, 0.01);
  EXPECT_NEAR(r.bottom(), 700 - 16, 0.01);
  ui::Rect badge = h.byKey(ui::Key("jump-to-latest-badge")).rect();
  EXPECT_NEAR(badge.top, r.top - 6, 0.01);
  EXPECT_NEAR(badge.right(), r.right() + 6, 0.01);
  EXPECT_TRUE(h.byText("1").found());
  EXPECT_TRUE(h.root().semantics().findByLabel("Jump to the newest message"));
  // The bevelled button still jumps.
  h.tap(arrow);
  h.advance(ui::ms(300));
  EXPECT_EQ(c.pixels(), 0);
}

TEST_F(JumpTest, PlainBadgeSitsFourPixelsBeyondTheRoundButton) {
  scrolledUpWhileMoreArrive(100, 1, 2);
  EXPECT_EQ(arrowOpacity(), 1);
  ui::Rect r = h.byKey(ui::Key("jump-to-latest")).rect();
  EXPECT_NEAR(r.width, 44, 0.01);
  ui::Rect badge = h.byKey(ui::Key("jump-to-latest-badge")).rect();
  EXPECT_NEAR(badge.top, r.top - 6, 0.01);
  EXPECT_NEAR(badge.right(), r.right() + 4, 0.01);
}

TEST_F(JumpTest, Pictures) {
  struct Case {
    Look look;
    double width;
    const char* name;
  };
  for (const Case& k : {Case{Look::plain, 400, "light_narrow"}, Case{Look::dark, 400, "dark_narrow"},
                        Case{Look::dialup, 400, "dialup_narrow"}, Case{Look::plain, 900, "light_wide"},
                        Case{Look::dark, 900, "dark_wide"}, Case{Look::dialup, 900, "dialup_wide"}}) {
    look = k.look;
    h.resize({k.width, 300});
    scrolledUpWhileMoreArrive(100, 12, 100);
    EXPECT_EQ(arrowOpacity(), 1);
    EXPECT_TRUE(h.byText("12").found());
    EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/jump_to_latest_" + k.name + ".png"));
    h.pump(std::make_shared<ui::SizedBox>(1, 1));
    ScrollMemory::forgetAll("");
    RowHeights::forgetAll("");
  }
}

}  // namespace
}  // namespace doviridaz
