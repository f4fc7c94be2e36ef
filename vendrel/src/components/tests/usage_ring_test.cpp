#include <cairo.h>
#include <gtest/gtest.h>

#include "vendrel/src/components/usage_ring_painter.h"

namespace vendrel {
namespace {

// Paints a ring 100 across and reads back which colour is where (red: value, green: second, blue:
// marker, grey: track).
class RingPicture {
 public:
  explicit RingPicture(const UsageRingPainter& p)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100)) {
    cairo_t* cr = cairo_create(surface_);
    ui::Canvas canvas(cr);
    p.paint(canvas, {100, 100});
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~RingPicture() { cairo_surface_destroy(surface_); }
  uint32_t at(int x, int y) const {
    auto* data = cairo_image_surface_get_data(surface_);
    return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface_))[x] &
           0xffffff;
  }

 private:
  cairo_surface_t* surface_;
};

UsageRingPainter ring(double value, double second, std::optional<double> marker = {}) {
  UsageRingPainter p;
  p.value = value;
  p.secondValue = second;
  p.marker = marker;
  p.strokeWidth = 10;
  p.trackColor = {0.5, 0.5, 0.5, 1};
  p.valueColor = {1, 0, 0, 1};
  p.secondColor = {0, 1, 0, 1};
  p.markerColor = {0, 0, 1, 1};
  return p;
}

// Points on the ring's middle line (radius 45 around 50, 50): right, bottom, left, top.
constexpr int kRight[] = {95, 50}, kBottom[] = {50, 95}, kLeft[] = {5, 50};

TEST(UsageRingTest, EmptyPaintsTheTrackAlone) {
  RingPicture pic(ring(0, 0));
  EXPECT_EQ(pic.at(kRight[0], kRight[1]), 0x808080u);
  EXPECT_EQ(pic.at(kLeft[0], kLeft[1]), 0x808080u);
}

TEST(UsageRingTest, ValueFromTwelveClockwiseAndTheSecondArcStopsAtTheEnd) {
  RingPicture pic(ring(0.5, 0.5));  // the value takes the right half; the second the rest, no more
  EXPECT_EQ(pic.at(kRight[0], kRight[1]), 0xff0000u);
  EXPECT_EQ(pic.at(kLeft[0], kLeft[1]), 0x00ff00u);
  RingPicture over(ring(1.7, 0.5));  // a value above one fills the ring once; nothing is left
  EXPECT_EQ(over.at(kLeft[0], kLeft[1]), 0xff0000u);
  UsageRingPainter ccw = ring(0.25, 0);
  ccw.counterClockwise = true;
  RingPicture back(ccw);
  EXPECT_EQ(back.at(kLeft[0], kLeft[1]), 0xff0000u);
  EXPECT_EQ(back.at(kRight[0], kRight[1]), 0x808080u);
}

TEST(UsageRingTest, MarkerOnlyStrictlyInsideTheRing) {
  RingPicture half(ring(0, 0, 0.5));
  uint32_t mark = half.at(kBottom[0], kBottom[1]);  // a thin line: mostly blue
  EXPECT_GT(mark & 0xff, 0xc0u);
  EXPECT_LT(mark >> 16, 0x40u);
  for (double at : {0.0, 1.0}) {
    RingPicture none(ring(0, 0, at));
    EXPECT_EQ(none.at(50, 5), 0x808080u);
  }
  UsageRingPainter thin = ring(0, 0, 0.5);
  thin.strokeWidth = 2;
  EXPECT_DOUBLE_EQ(thin.markerWidth(), 1.5);
  EXPECT_DOUBLE_EQ(ring(0, 0).markerWidth(), 1.8);
}

}  // namespace
}  // namespace vendrel
