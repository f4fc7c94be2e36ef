#include <gtest/gtest.h>

#include "app/core/facade/memory_calls.h"
#include "app/doviridaz/ui/conversations/conversations_screen.h"
#include "app/doviridaz/ui/conversations/quick_row.h"
#include "app/settings/tests/settings_test_support.h"
#include "base/main_loop.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using core::Json;

TEST(QuickRow, CountPillAndSpokenLabel) {
  struct Case {
    int count;
    std::string pill, spoken;
  };
  const std::vector<Case> cases{{1, "1", "Mark all read, 1 unread"},
                                {99, "99", "Mark all read, 99 unread"},
                                {100, "99+", "Mark all read, 100 unread"},
                                {0, "", "Mark all read"}};
  for (const auto& c : cases) {
    EXPECT_EQ(QuickRow::spoken("Mark all read", c.count), c.spoken);
    ui::Harness h({360, 80});
    h.pump(settings::testing::themed(std::make_shared<QuickRow>(
        "check-check", "Mark all read", [] {}, c.count)));
    h.settle();
    EXPECT_EQ(h.byKey(ui::Key("quick-row-count")).found(), c.count > 0) << c.count;
    if (c.count > 0) {
      EXPECT_EQ(QuickRow::pill(c.count), c.pill);
      EXPECT_TRUE(h.byText(c.pill).found()) << c.count;
    }
  }
}

TEST(QuickRow, WithoutAnActionItIsDimmedAndInert) {
  ui::Harness h({360, 80});
  h.pump(settings::testing::themed(std::make_shared<QuickRow>("check-check", "Mark all read")));
  h.settle();
  EXPECT_TRUE(h.byType<ui::Opacity>().found());
  ui::Harness live({360, 80});
  int taps = 0;
  live.pump(
      settings::testing::themed(std::make_shared<QuickRow>("check-check", "Mark all read", [&] { ++taps; })));
  live.settle();
  EXPECT_FALSE(live.byType<ui::Opacity>().found());
  live.tap(live.byText("Mark all read"));
  live.key(0xff0d);  // Enter on the focused row also runs it
  live.settle();
  EXPECT_GE(taps, 1);
}

// The label's ink and the row's ground as drawn now.
struct Look {
  ui::Color ink, ground;
};
Look lookOf(ui::Harness& h) {
  const auto& label = dynamic_cast<const ui::Text&>(h.byText("Mark all read").first().component());
  Look out{label.style.color, {}};
  for (auto* e : h.byType<ui::DecoratedBox>().elements) {
    const auto& box = dynamic_cast<const ui::DecoratedBox&>(e->component());
    if (e->globalRect().height > 40)
      out.ground = box.decoration.fill ? std::get<ui::Color>(*box.decoration.fill) : ui::Color{0, 0, 0, 0};
  }
  return out;
}

TEST(QuickRow, HoverFadesInkAndGroundOverTheFastDurationUnlessMotionIsReduced) {
  ui::Micros fast = 0;
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced);
    ui::Harness h({360, 80});
    if (reduced) {
      auto media = h.root().media();
      media.reduceMotion = true;
      h.root().setMedia(media);
    }
    h.pump(settings::testing::themed(std::make_shared<QuickRow>("check-check", "Mark all read", [] {})));
    h.settle();
    const auto& tokens = vendrel::VendrelTheme::of(h.byText("Mark all read").first());
    const auto ink = vendrel::toUi(tokens.color("app-ink"));
    const auto ink2 = vendrel::toUi(tokens.color("app-ink-2"));
    const auto paper2 = vendrel::toUi(tokens.color("app-paper-2"));
    // The theme itself gives no duration under reduced motion; the fade is timed by the full one.
    if (!reduced) fast = vendrel::toUi(tokens.duration("vendrel-duration-fast"));
    ASSERT_GT(fast, ui::ms(40));
    EXPECT_EQ(lookOf(h).ink, ink2);
    EXPECT_EQ(lookOf(h).ground.a, 0);

    h.hover(h.byText("Mark all read").center());
    h.advance(fast / 2);
    const auto half = lookOf(h);
    if (reduced) {
      EXPECT_EQ(half.ink, ink);
      EXPECT_EQ(half.ground, paper2);
    } else {
      // Between the two looks, past the straight half-way mark on the ease-out curve.
      const double eased = tokens.curve("vendrel-ease-out").linear
                               ? 0.5
                               : vendrel::toUi(tokens.curve("vendrel-ease-out")).transform(0.5);
      EXPECT_GT(eased, 0.5);
      EXPECT_NEAR(half.ink.r, ink2.r + (ink.r - ink2.r) * eased, 0.08);
      EXPECT_NEAR(half.ground.a, eased, 0.08);
      EXPECT_NE(half.ink, ink);
    }
    h.advance(fast);
    h.settle();
    EXPECT_EQ(lookOf(h).ink, ink);
    EXPECT_EQ(lookOf(h).ground, paper2);

    h.hover({-10, -10});  // the pointer leaves: the row fades back
    h.settle();
    EXPECT_EQ(lookOf(h).ink, ink2);
  }
}

class PluginNeighbours : public ListNeighbours {
 public:
  std::vector<QuickAction> headerActions(const TabId&) override {
    return {{"sparkles", "Summaries", [this] { ++summaries; }}};
  }
  bool devPluginOn() override { return devOn; }
  void openDevPlugins() override { ++developer; }
  std::vector<ListTab> tabs() override {
    return withTabs ? std::vector<ListTab>{{"codes", "Codes", "key", 2}} : std::vector<ListTab>{};
  }
  int summaries = 0, developer = 0;
  bool devOn = true, withTabs = true;
};

// The settings sheet with the retro chrome's bevel turned on.
ui::Child dialup(ui::Child child) {
  return settings::testing::bevelled(std::move(child));
}

class QuickRowsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sms.install(calls);
    for (std::int64_t id : {1, 2, 3})
      calls->threads()[id] = Json{{"id", id},
                                  {"date", 1'765'000'000'000 - id * 3'600'000},
                                  {"snippet", "hello"},
                                  {"unread", id != 3},
                                  {"people", Json::array({{{"name", id == 1   ? "Ann"
                                                                    : id == 2 ? "Bo"
                                                                              : "Cy"},
                                                           {"address", "+1"}}})}};
  }
  std::shared_ptr<ConversationsScreen> page() {
    auto s = std::make_shared<ConversationsScreen>(sms, neighbours);
    s->openMyFiles = [this] { ++files; };
    s->shareFeedback = [this] { ++feedback; };
    return s;
  }
  void settle(ui::Harness& h) {
    for (int i = 0; i < 6; ++i) {
      base::drain();
      h.pump();
    }
    h.settle();
  }
  core::Sms sms;
  std::shared_ptr<core::MemoryCalls> calls = std::make_shared<core::MemoryCalls>();
  PluginNeighbours neighbours;
  int files = 0, feedback = 0;
};

TEST_F(QuickRowsScreenTest, TheNormalLookLeadsTheListWithPluginActionsAndTheQuickRows) {
  ui::Harness h({420, 760});
  h.pump(settings::testing::themed(page()));
  settle(h);
  ASSERT_TRUE(h.byKey(ui::Key("quick-Summaries")).found());
  ASSERT_TRUE(h.byKey(ui::Key("quick-mark-read")).found());
  ASSERT_TRUE(h.byKey(ui::Key("dev-plugins-on")).found());
  EXPECT_LT(h.byKey(ui::Key("quick-Summaries")).rect().top, h.byKey(ui::Key("quick-mark-read")).rect().top);
  EXPECT_LT(h.byKey(ui::Key("quick-mark-read")).rect().top, h.byKey(ui::Key("my-files")).rect().top);
  EXPECT_LT(h.byKey(ui::Key("my-files")).rect().top, h.byKey(ui::Key("share-feedback")).rect().top);
  EXPECT_LT(h.byKey(ui::Key("share-feedback")).rect().top, h.byKey(ui::Key("dev-plugins-on")).rect().top);
  EXPECT_TRUE(h.byText("2").found()) << "two unread conversations";
  h.tap(h.byKey(ui::Key("quick-Summaries")));
  h.tap(h.byKey(ui::Key("my-files")));
  h.tap(h.byKey(ui::Key("share-feedback")));
  h.tap(h.byKey(ui::Key("dev-plugins-on")));
  EXPECT_EQ(neighbours.summaries, 1);
  EXPECT_EQ(files, 1);
  EXPECT_EQ(feedback, 1);
  EXPECT_EQ(neighbours.developer, 1);
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_quick_rows.png"));
}

TEST_F(QuickRowsScreenTest, PicturesOfARowHalfWayIntoItsHoverLook) {
  for (const double width : {900.0, 360.0}) {
    for (const bool dark : {false, true}) {
      ui::Harness h({width, 520});
      h.pump(settings::testing::themed(page(), dark));
      settle(h);
      ASSERT_TRUE(h.byKey(ui::Key("quick-mark-read")).found());
      const auto& tokens = vendrel::VendrelTheme::of(h.byText("Mark all read").first());
      h.hover(h.byKey(ui::Key("quick-mark-read")).center());
      h.advance(vendrel::toUi(tokens.duration("vendrel-duration-fast")) / 2);
      const std::string path = std::string(ZELKO_BINARY_DIR) + "/conversation_list_quick_row_hover_" +
                               (width > 500 ? "wide" : "narrow") + (dark ? "_dark" : "_light") + ".png";
      EXPECT_TRUE(h.writePng(path)) << path;
      h.settle();
    }
  }
}

TEST_F(QuickRowsScreenTest, WithoutTheirWaysTheFilesFeedbackAndDeveloperRowsAreMissing) {
  neighbours.devOn = false;
  ui::Harness h({420, 760});
  h.pump(settings::testing::themed(std::make_shared<ConversationsScreen>(sms, neighbours)));
  settle(h);
  EXPECT_TRUE(h.byKey(ui::Key("quick-mark-read")).found());
  EXPECT_FALSE(h.byKey(ui::Key("my-files")).found());
  EXPECT_FALSE(h.byKey(ui::Key("share-feedback")).found());
  EXPECT_FALSE(h.byKey(ui::Key("dev-plugins-on")).found());
}

TEST_F(QuickRowsScreenTest, TheDialUpLookPutsQuickRowsAndTabsOnTheChromeAboveTheSunkenList) {
  ui::Harness h({420, 760});
  h.pump(dialup(page()));
  settle(h);
  EXPECT_TRUE(h.byText("Chat List").found());
  EXPECT_FALSE(h.byKey(ui::Key("quick-Summaries")).found()) << "plugin actions go to the title bar there";
  ASSERT_TRUE(h.byKey(ui::Key("quick-mark-read")).found());
  ASSERT_TRUE(h.byKey(ui::Key("list-tabs")).found());
  ASSERT_TRUE(h.byKey(ui::Key("t:1")).found());
  EXPECT_LT(h.byKey(ui::Key("list-search")).rect().top, h.byKey(ui::Key("quick-mark-read")).rect().top);
  EXPECT_LT(h.byKey(ui::Key("quick-mark-read")).rect().top, h.byKey(ui::Key("list-tabs")).rect().top);
  EXPECT_LT(h.byKey(ui::Key("list-tabs")).rect().top, h.byKey(ui::Key("t:1")).rect().top);
  // They stay put while the list scrolls.
  const double before = h.byKey(ui::Key("quick-mark-read")).rect().top;
  h.scroll(h.byKey(ui::Key("t:1")).center(), 200);
  h.settle();
  EXPECT_DOUBLE_EQ(h.byKey(ui::Key("quick-mark-read")).rect().top, before);
  ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_dialup_quick_rows.png"));
}

TEST_F(QuickRowsScreenTest, SelectingInTheDialUpLookTellsTheCountOnTheStatusLine) {
  struct Case {
    bool canDelete;
  };
  for (const auto& c : std::vector<Case>{{false}, {true}}) {
    calls = std::make_shared<core::MemoryCalls>(
        core::CallsKind::link,
        c.canDelete ? std::set<std::string>{"deleteThreads"} : std::set<std::string>{});
    SetUp();
    ui::Harness h({420, 760});
    h.pump(dialup(page()));
    settle(h);
    h.longPress(h.byKey(ui::Key("t:1")).center());
    settle(h);
    if (!h.byKey(ui::Key("stop-selecting")).found()) {
      ASSERT_TRUE(h.byKey(ui::Key("choice-Select")).found());
      h.tap(h.byKey(ui::Key("choice-Select")));
      settle(h);
    }
    ASSERT_TRUE(h.byKey(ui::Key("list-status-line")).found());
    EXPECT_TRUE(h.byText("1 selected").found());
    EXPECT_TRUE(h.byText("Chat List").found()) << "the title stays; the count is on the status line";
    EXPECT_FALSE(h.byKey(ui::Key("quick-mark-read")).found());
    EXPECT_FALSE(h.byKey(ui::Key("list-tabs")).found());
    EXPECT_EQ(h.byKey(ui::Key("selection-delete")).found(), c.canDelete);
    h.tap(h.byKey(ui::Key("selection-all")));
    settle(h);
    EXPECT_TRUE(h.byText("3 selected").found());
    h.root().semantics().update(*h.root().rootElement());
    EXPECT_NE(h.root().semantics().findByLabel("3 selected"), nullptr);
    if (c.canDelete) {
      ASSERT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/conversation_list_dialup_selecting.png"));
      h.tap(h.byKey(ui::Key("selection-delete")));
      settle(h);
      EXPECT_TRUE(h.byKey(ui::Key("choice-Delete 3 conversations")).found()) << "deleting asks first";
      EXPECT_EQ(calls->threads().size(), 3u);
      h.tap(h.byKey(ui::Key("sheet-scrim")).rect().topLeft() + ui::Offset{10, 10});
      settle(h);
    }
    h.tap(h.byKey(ui::Key("stop-selecting")));
    settle(h);
    EXPECT_FALSE(h.byKey(ui::Key("list-status-line")).found());
  }
}

}  // namespace
}  // namespace doviridaz
