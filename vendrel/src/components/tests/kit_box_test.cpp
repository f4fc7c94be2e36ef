#include <cairo.h>
#include <gtest/gtest.h>

#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/kit_box_painter.h"
#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/saturation.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

// Paints a box at (10, 10) on a white 120 x 60 picture and reads pixels back.
class Picture {
 public:
  Picture()
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 60)), cr_(cairo_create(surface_)) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
  }
  ~Picture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  void paint(const KitBoxPainter& p, ui::Size size) {
    ui::Canvas canvas(cr_);
    canvas.save();
    canvas.translate({10, 10});
    p.paint(canvas, size);
    canvas.restore();
    cairo_surface_flush(surface_);
  }
  // 0 (black) .. 255 (white) of the red channel.
  int red(int x, int y) const {
    auto* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    return (reinterpret_cast<const uint32_t*>(data + y * stride)[x] >> 16) & 0xff;
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

TEST(KitBoxTest, BottomBorderIsThickerWhereAsked) {
  KitBoxPainter p;
  p.radius = 4;
  p.border = ui::Color{0, 0, 0, 1};
  p.borderWidth = 1;
  p.bottomWidth = 2;
  Picture pic;
  pic.paint(p, {60, 30});
  EXPECT_LT(pic.red(40, 10), 40);   // top edge, one pixel
  EXPECT_GT(pic.red(40, 11), 215);  // inside
  EXPECT_LT(pic.red(40, 38), 40);   // bottom edge, two pixels
  EXPECT_LT(pic.red(40, 39), 40);
  EXPECT_GT(pic.red(40, 37), 215);
}

TEST(KitBoxTest, RadiusBeyondHalfTheHeightDrawsAPill) {
  KitBoxPainter p;
  p.radius = 1000;
  p.fill = ui::Color{0, 0, 0, 1};
  Picture pic;
  pic.paint(p, {80, 20});
  EXPECT_GT(pic.red(10, 10), 200);  // the corner is cut away
  EXPECT_LT(pic.red(20, 20), 40);   // where the round end is full
  EXPECT_LT(pic.red(50, 12), 40);
}

TEST(KitBoxTest, ShadowsNeverPaintUnderTheBox) {
  KitBoxPainter p;
  p.radius = 6;
  p.shadows = {ui::BoxShadow{ui::Color{0, 0, 0, 1}, {0, 4}, 8, 2}};
  Picture pic;
  pic.paint(p, {60, 30});
  EXPECT_EQ(pic.red(40, 25), 255);  // the box is transparent and nothing shows through it
  EXPECT_LT(pic.red(40, 44), 200);  // the shadow below it
}

TEST(KitBoxTest, InsetLineFollowsTheTopInsideTheBorder) {
  KitBoxPainter p;
  p.radius = 4;
  p.border = ui::Color{0, 0, 0, 0.0};
  p.borderWidth = 1;
  p.inset = ui::Color{0, 0, 0, 1};
  p.insetWidth = 1;
  p.insetInside = true;
  Picture pic;
  pic.paint(p, {60, 30});
  EXPECT_LT(pic.red(40, 11), 40);   // the line, just inside the top border
  EXPECT_GT(pic.red(40, 13), 215);  // and nothing below it
  EXPECT_FALSE(KitBoxPainter::shows(p.border));
}

TEST(KitTextTest, KitFontTakesFamiliesWeightAndVariation) {
  auto sheet = std::make_shared<const TokenSheet>(
      TokenSheet::parse(std::string(appTokenSheetText()) + ":root { --vendrel-font-sans: sans-serif; }"));
  auto empty = Tokens::root(sheet, {});
  TextStyle none = kitFont(*empty, Color{0, 0, 0, 1}, 13);
  EXPECT_FALSE(none.family.has_value());
  EXPECT_FALSE(none.fallbacks.has_value());
  auto tokens = Tokens::root(appSheet(), {});
  TextStyle style = kitFont(*tokens, Color{0, 0, 0, 1}, 13, "medium", 0.5);
  ASSERT_TRUE(style.family.has_value());
  EXPECT_EQ(style.weight, tokens->weight("medium"));
  ASSERT_EQ(style.variations.size(), 1u);
  EXPECT_EQ(style.variations[0].axis, "wght");
  EXPECT_EQ(style.variations[0].value, tokens->len("vendrel-font-weight-medium"));
  EXPECT_EQ(style.letterSpacing, 0.5);
}

TEST(KitTextTest, InheritedFontSizeIsSixteenWithoutAStyle) {
  ui::Harness h{{100, 100}};
  double seen = 0;
  auto probe = make<BuildHere>([&](ui::BuildContext& context) -> ui::Child {
    seen = inheritedFontSize(context);
    return make<ui::SizedBox>(1.0, 1.0);
  });
  h.pump(probe);
  EXPECT_EQ(seen, 16);
  ui::TextStyle fourteen;
  fourteen.size = 14;
  h.pump(make<VendrelDefaultTextStyle>(fourteen, probe));
  EXPECT_EQ(seen, 14);
}

TEST(SaturationTest, MatchesTheFilterEffectsMatrix) {
  Color grey = saturated(Color{1, 0, 0, 0.5}, 0);
  EXPECT_NEAR(grey.r, 0.213, 1e-9);
  EXPECT_NEAR(grey.g, 0.213, 1e-9);
  EXPECT_EQ(grey.a, 0.5);
  Color vivid = saturated(Color{0.5, 0.4, 0.4, 1}, 3);
  EXPECT_LE(vivid.r, 1.0);
  EXPECT_GE(vivid.g, 0.0);
  ui::ColorMatrix m = saturateFilter(1.5);
  EXPECT_NEAR(m[0], 0.213 + 0.787 * 1.5, 1e-12);
  EXPECT_EQ(m[18], 1);
  EXPECT_EQ(m[4], 0);
}

}  // namespace
}  // namespace vendrel
