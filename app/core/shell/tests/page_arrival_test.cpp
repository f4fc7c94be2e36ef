#include "app/core/shell/page_arrival.h"

#include <gtest/gtest.h>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"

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

}  // namespace
}  // namespace core
