#include "app/core/shell/page_arrival.h"

#include <gtest/gtest.h>

#include "app/core/shell/page_push.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"
#include "vendrel/src/components/vendrel_theme.h"
#include "vendrel/src/tokens/app_sheet.h"

namespace core {
namespace {

namespace ui = engine::ui;

struct Frame {
  double opacity;
  double left;
};

class PageArrivalTest : public ::testing::Test {
 protected:
  void show(bool wide, bool still, ui::Micros opening = PageArrival::kOpening) {
    ui::MediaData media;
    media.size = {400, 300};
    media.reduceMotion = still;
    h.root().setMedia(media);
    h.pump(std::make_shared<PageArrival>(wide, ui::keyed("page", std::make_shared<ui::SizedBox>(100, 100)),
                                         opening));
  }
  Frame frame() {
    const auto& opacity = static_cast<const ui::Opacity&>(h.byType<ui::Opacity>().first().component());
    return {opacity.opacity, h.byKey("page").rect().left};
  }
  ui::Harness h{{400, 300}};
};

TEST_F(PageArrivalTest, BesideTheListThePageFadesInOverMostOfTheOpening) {
  show(true, false);
  EXPECT_EQ(frame().opacity, 0);
  h.advance(ui::ms(80));
  EXPECT_GT(frame().opacity, 0.3);
  EXPECT_LT(frame().opacity, 0.9);
  h.advance(ui::ms(80));  // past 55 % of 260 ms
  EXPECT_EQ(frame().opacity, 1);
  EXPECT_EQ(frame().left, 0);
}

TEST_F(PageArrivalTest, AloneThePageSlidesInFromTheRightEdge) {
  show(false, false);
  EXPECT_EQ(frame().left, 400);
  h.advance(ui::ms(64));
  const double early = frame().left;
  EXPECT_LT(early, 400);
  EXPECT_GT(early, 0);
  h.advance(ui::ms(64));
  EXPECT_LT(frame().left, early);
  h.advance(ui::ms(200));
  EXPECT_EQ(frame().left, 0);
  EXPECT_EQ(frame().opacity, 1);
}

TEST_F(PageArrivalTest, TheArchiveSlidesInFaster) {
  show(false, false, PageArrival::kSideSlide);
  h.advance(ui::ms(224));  // the first frame starts the clock: done by 200 ms after it, short of 260
  EXPECT_EQ(frame().left, 0);
}

TEST_F(PageArrivalTest, LessMotionMeansNoMotion) {
  for (bool wide : {true, false}) {
    show(wide, true);
    EXPECT_EQ(frame().opacity, 1);
    EXPECT_EQ(frame().left, 0);
  }
}

// The page on a route of the pane's times, over a blank home page, arrived and then popped.
class PageLeavingTest : public PageArrivalTest {
 protected:
  void popAfterArriving(bool wide, bool still = false) {
    ui::MediaData media;
    media.size = {400, 300};
    media.reduceMotion = still;
    h.root().setMedia(media);
    auto home = std::make_shared<ui::PageRoute>(
        [](ui::BuildContext&) -> ui::Child { return std::make_shared<ui::SizedBox>(400, 300); });
    h.pump(std::make_shared<ui::Navigator>(home));
    nav = &h.byType<ui::Navigator>().state<ui::NavigatorState>();
    nav->push(pageRoute(wide));
    h.advance(ui::ms(400));
    ASSERT_EQ(frame().opacity, 1);
    ASSERT_EQ(frame().left, 0);
    nav->pop();
    h.pump();
  }
  static std::shared_ptr<ui::PageRoute> pageRoute(bool wide) {
    auto route = std::make_shared<ui::PageRoute>([wide](ui::BuildContext&) -> ui::Child {
      return std::make_shared<PageArrival>(wide, ui::keyed("page", std::make_shared<ui::SizedBox>(100, 100)));
    });
    route->opening = PageArrival::kOpening;
    route->closing = PageArrival::kClosing;
    return route;
  }
  ui::NavigatorState* nav = nullptr;
};

TEST_F(PageLeavingTest, BesideTheListThePageFadesOutOverTheEndOfItsClosing) {
  popAfterArriving(true);
  h.advance(ui::ms(64));
  EXPECT_EQ(frame().opacity, 1);  // the fade holds the first 45 % of the way back
  h.advance(ui::ms(80));
  const double fading = frame().opacity;
  EXPECT_GT(fading, 0.2);
  EXPECT_LT(fading, 0.9);
  EXPECT_EQ(frame().left, 0);
  h.advance(ui::ms(48));
  EXPECT_LT(frame().opacity, fading);
  h.advance(ui::ms(48));  // 220 ms and its first frame
  EXPECT_FALSE(h.byKey("page").found());
  EXPECT_EQ(nav->onStage(), 1u);
}

TEST_F(PageLeavingTest, AloneThePageSlidesBackOutOnAnEaseInCurve) {
  popAfterArriving(false);
  h.advance(ui::ms(112));
  // Half way in time the ease-in cubic curve has taken it most of the way out (a straight line would be
  // at 200).
  const double half = frame().left;
  EXPECT_GT(half, 300);
  EXPECT_LT(half, 400);
  h.advance(ui::ms(48));
  EXPECT_GT(frame().left, half);
  EXPECT_EQ(frame().opacity, 1);
  h.advance(ui::ms(80));
  EXPECT_FALSE(h.byKey("page").found());
}

TEST_F(PageLeavingTest, APageSentBackWhileArrivingRetracesItsWay) {
  popAfterArriving(false);
  h.advance(ui::ms(400));
  nav->push(pageRoute(false));
  h.advance(ui::ms(96));
  const double arriving = frame().left;
  ASSERT_LT(arriving, 200);
  nav->pop();
  h.pump();
  // No jump onto the other curve: the first frames back stay close to where it was.
  EXPECT_LT(frame().left, arriving + 40);
  h.advance(ui::ms(48));
  EXPECT_GT(frame().left, arriving);
  h.advance(ui::ms(200));
  EXPECT_FALSE(h.byKey("page").found());
}

TEST_F(PageLeavingTest, LessMotionClosesAtOnce) {
  for (bool wide : {true, false}) {
    popAfterArriving(wide, true);
    EXPECT_FALSE(h.byKey("page").found());
  }
}

// A pushed page under the plain look and under the dial-up chrome.
class PagePushTest : public PageArrivalTest {
 protected:
  void start(bool bevel) {
    static auto plain =
        std::make_shared<const vendrel::TokenSheet>(vendrel::TokenSheet::parse(vendrel::appTokenSheetText()));
    static auto bevelled = std::make_shared<const vendrel::TokenSheet>(vendrel::TokenSheet::parseAll(
        {vendrel::appTokenSheetText(), ":root { --app-chrome-style: bevel; }"}));
    static auto typography = std::make_shared<const vendrel::VendrelTypography>();
    ui::MediaData media;
    media.size = {400, 300};
    h.root().setMedia(media);
    auto home = std::make_shared<ui::PageRoute>([](ui::BuildContext&) -> ui::Child {
      return ui::keyed("home", std::make_shared<ui::SizedBox>(400, 300));
    });
    h.pump(std::make_shared<vendrel::VendrelTheme>(std::nullopt, bevel ? bevelled : plain, vendrel::Attrs{},
                                                   typography, std::make_shared<ui::Navigator>(home)));
    auto& context = h.byKey("home").first();
    route = push(context, [](ui::BuildContext&) -> ui::Child {
      return ui::keyed("page", std::make_shared<ui::SizedBox>(100, 100));
    });
    h.pump();
  }
  std::shared_ptr<ui::PageRoute> route;
};

TEST_F(PagePushTest, SlidesInFromTheRightAndBackOut) {
  start(false);
  ASSERT_TRUE(route);
  EXPECT_EQ(route->opening, ui::ms(260));
  EXPECT_EQ(route->closing, ui::ms(220));
  h.advance(ui::ms(112));
  EXPECT_GT(frame().left, 0);
  EXPECT_LT(frame().left, 200);  // ease-out: more than half way in at under half the time
  h.advance(ui::ms(200));
  EXPECT_EQ(frame().left, 0);
  ui::Navigator::maybeOf(h.byKey("page").first())->pop();
  h.advance(ui::ms(112));
  EXPECT_GT(frame().left, 300);
  h.advance(ui::ms(128));
  EXPECT_FALSE(h.byKey("page").found());
}

TEST_F(PagePushTest, UnderTheDialUpChromeItComesAndGoesAtOnce) {
  start(true);
  EXPECT_EQ(route->opening, 0);
  EXPECT_EQ(frame().left, 0);
  ui::Navigator::maybeOf(h.byKey("page").first())->pop();
  h.pump();
  EXPECT_FALSE(h.byKey("page").found());
}

}  // namespace
}  // namespace core
