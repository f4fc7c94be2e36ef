#include <gtest/gtest.h>

#include <cairo.h>

#include "vendrel/src/components/css_effects.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Draws into a white image and reads pixels back.
struct Picture {
  Picture(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~Picture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // The red channel of a pixel, 0..255.
  int red(int x, int y) {
    cairo_surface_flush(surface);
    auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return row[x * 4 + 2];
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

CssShadow layer(double dx, double dy, double blur, double spread, bool inset = false) {
  return CssShadow{dx, dy, blur, spread, Color{0, 0, 0, 1}, inset};
}

TEST(CssEffectsTest, OuterShadowsPaintOnlyOutsideTheRoundedBox) {
  Picture p(100, 100);
  ui::Canvas canvas(p.cr);
  canvas.translate({30, 30});
  paintOuterShadows(canvas, {40, 40}, 8, {layer(0, 0, 0, 4).toBoxShadow()});
  EXPECT_EQ(p.red(50, 50), 255);  // under the box: untouched
  EXPECT_EQ(p.red(28, 50), 0);    // the spread ring
  EXPECT_EQ(p.red(20, 50), 255);  // beyond the spread
}

TEST(CssEffectsTest, InsetShadowsShadeInsideAndNegativeSpreadThinsThem) {
  Picture p(100, 100);
  ui::Canvas canvas(p.cr);
  canvas.translate({10, 10});
  paintInsetShadows(canvas, {80, 80}, 0, {layer(0, 0, 0, 6, true)});
  EXPECT_EQ(p.red(12, 50), 0);     // the inset band
  EXPECT_EQ(p.red(50, 50), 255);   // the middle
  EXPECT_EQ(p.red(5, 50), 255);    // outside the box
  Picture q(100, 100);
  ui::Canvas thin(q.cr);
  thin.translate({10, 10});
  paintInsetShadows(thin, {80, 80}, 0, {layer(4, 0, 0, -2, true)});
  EXPECT_EQ(q.red(11, 50), 0);   // offset 4 minus the grown 2 leaves a 2 px band on the left
  EXPECT_EQ(q.red(13, 50), 255);
}

TEST(CssEffectsTest, SurfacesWithoutTheirKindOfLayerAreJustTheChild) {
  ui::Harness h({100, 100});
  auto child = make<ui::SizedBox>(10.0, 10.0);
  h.pump(themed(make<ui::Column>(ui::Children{
      make<VendrelOuterShadows>(std::vector<CssShadow>{layer(0, 2, 4, 0, true)}, 4, child),
      make<VendrelInsetShadows>(std::vector<CssShadow>{layer(0, 2, 4, 0)}, 4, child),
      make<VendrelInsetShadows>(std::vector<CssShadow>{CssShadow{0, 2, 4, 0, Color{0, 0, 0, 0}, true}}, 4, child),
  })));
  EXPECT_FALSE(h.byType<ui::CustomPaint>().found());
  EXPECT_EQ(h.byType<ui::SizedBox>().size(), 3u);
}

TEST(CssEffectsTest, ShadowValuesResolveTheirReferences) {
  auto tokens = Tokens::root(appSheet(), {{"theme", "light"}});
  auto layers = cssShadowsOf(*tokens, "inset 0 var(--vendrel-hairline) 0 var(--vendrel-glass-highlight), var(--vendrel-shadow-2)");
  ASSERT_GE(layers.size(), 2u);
  EXPECT_TRUE(layers[0].inset);
  EXPECT_DOUBLE_EQ(layers[0].dy, tokens->len("vendrel-hairline"));
  EXPECT_FALSE(layers[1].inset);
}

}  // namespace
}  // namespace vendrel
