#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/ui/backdrop_memo.h"
#include "engine/ui/blurred_mask_cache.h"
#include "engine/ui/harness.h"
#include "engine/ui/image_filters.h"
#include "engine/ui/layout.h"
#include "engine/ui/snapshot.h"
#include "engine/ui/tests/example_tree.h"
#include "engine/ui/text.h"

namespace engine::ui {
namespace {

using namespace testing;

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<std::uint32_t*>(row)[x];
}

int channel(std::uint32_t p, int c) { return (p >> (8 * c)) & 0xff; }

// Largest difference of any channel of any pixel.
int maxDifference(cairo_surface_t* a, cairo_surface_t* b) {
  int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  EXPECT_EQ(w, cairo_image_surface_get_width(b));
  EXPECT_EQ(h, cairo_image_surface_get_height(b));
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(channel(pixel(a, x, y), c) - channel(pixel(b, x, y), c)));
  return worst;
}

TEST(PaintTest, SceneMatchesPlainCairoDrawingThroughPng) {
  // Background, a rounded blue card with a half-transparent green square, and a red box seen through
  // an even-odd frame (its middle is a hole).
  auto card = make<DecoratedBox>(BoxDecoration{Brush{Color{0, 0, 1, 1}}, Radius::all(6), std::nullopt, 0, {}},
                                 make<Padding>(EdgeInsets::all(4), make<Opacity>(0.5, make<SizedBox>(10.0, 10.0, make<ColoredBox>(Color{0, 1, 0, 1})))));
  auto frame = make<ClipPath>(
      [](Size s) {
        Path p;
        p.addRect({0, 0, s.width, s.height}).addRect({4, 4, s.width - 8, s.height - 8});
        p.evenOdd = true;
        return p;
      },
      make<ColoredBox>(Color{1, 0, 0, 1}));
  auto scene = make<ColoredBox>(Color{1, 1, 1, 1}, make<Padding>(EdgeInsets::all(8), make<Row>(Children{
      make<SizedBox>(24.0, 24.0, card), make<SizedBox>(8.0, 0.0), make<SizedBox>(20.0, 20.0, frame)})));
  auto row = std::static_pointer_cast<const Row>(std::static_pointer_cast<const Padding>(
      std::static_pointer_cast<const DecoratedBox>(scene)->children[0])->children[0]);
  const_cast<Row&>(*row).crossAxisAlignment = CrossAxisAlignment::start;

  Harness h({64, 40}, 2);
  h.pump(scene);
  std::string path = std::string(ZELKO_BINARY_DIR) + "/ui_scene.png";
  ASSERT_TRUE(h.writePng(path));

  cairo_surface_t* ref = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 80);
  cairo_t* cr = cairo_create(ref);
  cairo_scale(cr, 2, 2);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Card: rounded rectangle of radius 6 at (8, 8) 24 x 24.
  double x = 8, y = 8, w = 24, hh = 24, r = 6;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + hh - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + hh - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_fill(cr);
  // The card's tight size reaches through its padding: the square fills 16 x 16.
  cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
  cairo_rectangle(cr, 12, 12, 16, 16);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 40, 8, 20, 20);
  cairo_rectangle(cr, 44, 12, 12, 12);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_fill(cr);
  cairo_destroy(cr);

  cairo_surface_t* written = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(written), CAIRO_STATUS_SUCCESS);
  EXPECT_LE(maxDifference(written, ref), 2);
  // The hole shows the white background; the frame is red.
  EXPECT_EQ(pixel(written, 100, 36) & 0xffffff, 0xffffffu);
  EXPECT_EQ(pixel(written, 82, 36) & 0xffffff, 0xff0000u);
  cairo_surface_destroy(written);
  cairo_surface_destroy(ref);
}

// A direct two-dimensional Gaussian of one channel, as the filter's yardstick.
double directGaussian(cairo_surface_t* src, int x, int y, double sigma) {
  int r = static_cast<int>(std::ceil(sigma * 4)), w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  double acc = 0, total = 0;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx) {
      double k = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
      acc += k * channel(pixel(src, std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1)), 3);
      total += k;
    }
  return acc / total;
}

TEST(PaintTest, BlurStaysCloseToATrueGaussian) {
  for (double sigma : {0.8, 1.5, 3.0, 6.0}) {
    cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
    cairo_t* cr = cairo_create(src);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_rectangle(cr, 20, 20, 20, 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_t* blurred = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 60, 60);
    cr = cairo_create(blurred);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    gaussianBlur(blurred, sigma, sigma);
    double worst = 0;
    for (int y = 10; y < 50; y += 3)
      for (int x = 10; x < 50; x += 3) worst = std::max(worst, std::abs(channel(pixel(blurred, x, y), 3) - directGaussian(src, x, y, sigma)));
    EXPECT_LE(worst, 0.03 * 255) << "sigma " << sigma;
    cairo_surface_destroy(src);
    cairo_surface_destroy(blurred);
  }
}

TEST(PaintTest, ColourMatrixDesaturatesAndKeepsAlpha) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_rectangle(cr, 1, 0, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  applyColorMatrix(s, identityMatrix());
  EXPECT_EQ(pixel(s, 0, 0), 0xffff0000u);
  applyColorMatrix(s, saturateMatrix(0));
  // Red becomes its luminance (0.213 of 255); half-transparent blue keeps its alpha.
  EXPECT_NEAR(channel(pixel(s, 0, 0), 2), 54, 1);
  EXPECT_EQ(channel(pixel(s, 0, 0), 2), channel(pixel(s, 0, 0), 0));
  EXPECT_NEAR(channel(pixel(s, 1, 0), 3), 128, 1);
  cairo_surface_destroy(s);
}

TEST(PaintTest, BackdropBlursOnlyWhatLiesBehindItsBox) {
  auto halves = make<Row>(Children{make<Expanded>(make<ColoredBox>(Color{0, 0, 0, 1})), make<Expanded>(make<ColoredBox>(Color{1, 1, 1, 1}))});
  halves->crossAxisAlignment = CrossAxisAlignment::stretch;
  auto glass = make<Positioned>(make<BackdropFilter>(4, make<SizedBox>(std::nullopt, std::nullopt)));
  glass->left = 30.0;
  glass->top = 0.0;
  glass->width = 40.0;
  glass->height = 20.0;
  Harness h({100, 40});
  h.pump(make<Stack>(Children{Positioned::fill(halves), glass}));
  auto grey = [&](int x, int y) { return channel(pixel(h.surface(), x, y), 0); };
  EXPECT_GT(grey(49, 10), 60);   // mixed near the edge, under the glass
  EXPECT_LT(grey(49, 10), 200);
  EXPECT_EQ(grey(49, 30), 0);    // below the glass: untouched
  EXPECT_EQ(grey(35, 10), 0);    // far from the edge: still black
}

TEST(TextTest, LayoutMetricsWrappingEllipsisAndDirection) {
  TextStyle style;
  style.size = 16;
  Paragraph one("Hello", style);
  one.layout(kInfinity);
  EXPECT_EQ(one.lineCount(), 1);
  LineMetrics m = one.line(0);
  EXPECT_NEAR(m.ascent + m.descent, m.height, 1e-6);
  EXPECT_NEAR(one.firstBaseline(), m.baseline, 1e-6);
  EXPECT_GT(m.ascent, 10);

  Paragraph wrapped("one two three four five six", style);
  wrapped.layout(60);
  EXPECT_GT(wrapped.lineCount(), 2);
  EXPECT_NEAR(wrapped.height(), wrapped.lineCount() * m.height, 1);
  EXPECT_LE(wrapped.longestLine(), 60);

  Paragraph::Options oneLine;
  oneLine.maxLines = 1;
  oneLine.ellipsis = true;
  Paragraph cut("one two three four five six", style, oneLine);
  cut.layout(60);
  EXPECT_EQ(cut.lineCount(), 1);
  EXPECT_TRUE(cut.didExceedMaxLines());

  Paragraph hebrew("שלום עולם", style);
  hebrew.layout(200);
  EXPECT_TRUE(hebrew.rightToLeft());
  EXPECT_FALSE(one.rightToLeft());

  // A missing family falls back to the listed ones; features and axes are accepted.
  TextStyle serif = style;
  serif.family = "DejaVu Serif";
  TextStyle fallback = style;
  fallback.family = "No Such Family";
  fallback.fallbacks = {"DejaVu Serif"};
  fallback.features = {{"tnum", 1}, {"liga", 0}};
  fallback.variations = {{"wght", 650}};
  Paragraph a("Width 0123", serif), b("Width 0123", fallback);
  a.layout(kInfinity);
  b.layout(kInfinity);
  EXPECT_NEAR(a.longestLine(), b.longestLine(), 0.5);

  // Caret and hit positions agree.
  EXPECT_EQ(one.indexAt({one.caretAt(3).left + 0.1, 5}), 3);
}

TEST(TextTest, InstalledFontChangesRelayOutText) {
  Harness h({200, 50});
  h.pump(make<Text>("fonts"));
  int generation = Fonts::generation();
  int heard = 0;
  int id = Fonts::addChangeListener([&] { ++heard; });
  Fonts::notifyChanged();
  Fonts::removeChangeListener(id);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(Fonts::generation(), generation + 1);
  EXPECT_TRUE(h.host().framePending);
  h.pump();
  EXPECT_TRUE(h.byText("fonts").found());
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

TEST(PaintTest, WideBackdropBlurMatchesTheFullResolutionOne) {
  // A hard black/white edge blurred with a deviation of 10, which is done on a reduced copy.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 40);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, 60, 40);
  cairo_fill(cr);
  Canvas canvas(cr);
  canvas.backdropFilter({0, 0, 120, 40}, 10);
  cairo_destroy(cr);
  for (int x : {40, 55, 60, 65, 80}) {
    double expected = 255 * 0.5 * std::erfc((59.5 - x) / (10 * std::sqrt(2.0)));
    EXPECT_NEAR(channel(pixel(s, x, 20), 0), expected, 0.04 * 255) << x;
  }
  cairo_surface_destroy(s);
}

}  // namespace
}  // namespace engine::ui

namespace engine::ui {
namespace {

int worstDifference(cairo_surface_t* a, cairo_surface_t* b) {
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    const auto* ra = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
    const auto* rb = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
    for (int x = 0; x < w * 4; ++x) worst = std::max(worst, std::abs(int{ra[x]} - int{rb[x]}));
  }
  return worst;
}

// Halves of two greys under a frosted box; `swap` exchanges them.
cairo_surface_t* frosted(bool swap) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 40);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, swap ? 0.9 : 0.1, 0.2, 0.3);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, swap ? 0.1 : 0.9, 0.7, 0.5);
  cairo_rectangle(cr, 0, 0, 60, 40);
  cairo_fill(cr);
  Canvas canvas(cr);
  canvas.backdropFilter({10, 5, 100, 30}, 3, saturateMatrix(1.5));
  cairo_destroy(cr);
  return s;
}

TEST(PaintTest, AKeptBackdropIsUsedOnlyWhileWhatLiesBeneathIsTheSame) {
  BackdropMemo::ofThisThread().clear();
  cairo_surface_t* first = frosted(false);
  cairo_surface_t* again = frosted(false);
  EXPECT_EQ(worstDifference(first, again), 0);
  cairo_surface_t* changed = frosted(true);
  BackdropMemo::ofThisThread().clear();
  cairo_surface_t* fresh = frosted(true);
  EXPECT_EQ(worstDifference(changed, fresh), 0);
  EXPECT_GT(worstDifference(changed, first), 100);
  for (cairo_surface_t* s : {first, again, changed, fresh}) cairo_surface_destroy(s);
}

// A wide frost over stripes, blurred at a reduced size and scaled up as it is painted; `left` may fall
// between pixels.
cairo_surface_t* wideFrost(double left) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 120);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.1, 0.3, 0.7);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.9, 0.6, 0.2);
  for (int x = 0; x < 240; x += 30)
    cairo_rectangle(cr, x, 0, 12, 120);
  cairo_fill(cr);
  Canvas canvas(cr);
  canvas.backdropFilter({left, 7, 200, 100}, 20, saturateMatrix(1.8));
  cairo_destroy(cr);
  return s;
}

TEST(PaintTest, AKeptWideBackdropPaintsWhatTheFirstFramePainted) {
  for (double left : {10.0, 10.5}) {
    BackdropMemo::ofThisThread().clear();
    cairo_surface_t* first = wideFrost(left);   // blurred and scaled up on the way
    cairo_surface_t* second = wideFrost(left);  // found kept, scaled up once
    cairo_surface_t* third = wideFrost(left);   // found kept at full size
    EXPECT_EQ(worstDifference(first, second), 0) << left;
    EXPECT_EQ(worstDifference(first, third), 0) << left;
    for (cairo_surface_t* s : {first, second, third})
      cairo_surface_destroy(s);
  }
}

TEST(PaintTest, KeptShadowsPaintWhatFreshOnesPaint) {
  auto cards = [] {
    Children children;
    for (int i = 0; i < 3; ++i) {
      auto card = make<Positioned>(make<DecoratedBox>(BoxDecoration{Brush{Color::rgb(0xffffff)}, Radius::all(8 + i % 2), std::nullopt, 0,
                                                                    {BoxShadow{Color{0, 0, 0, 0.4}, {0, 3}, 12.0 + 4 * (i / 2), 0}}}));
      card->left = 20.0 + i * 70.5;
      card->top = 20.0;
      card->width = 50.0;
      card->height = 40.0;
      children.push_back(card);
    }
    return make<Stack>(children);
  };
  BlurredMaskCache::ofThisThread().clear();
  Harness cold({260, 90});
  cold.pump(cards());
  Harness warm({260, 90});
  warm.pump(cards());
  EXPECT_EQ(worstDifference(cold.surface(), warm.surface()), 0);
  EXPECT_GT(channel(pixel(warm.surface(), 45, 64), 3), 0);  // the shadow shows below the first card
}

TEST(PaintTest, AKeptLargeGradientPaintsWhatTheGradientPaints) {
  const LinearGradient gradient{{10, 0}, {300, 200}, {{0, Color::rgb(0x2244aa)}, {0.6, Color{1, 0.5, 0.2, 0.7}}, {1, Color::rgb(0xdd6633)}}};
  const Rect area{3.25, 2.5, 300, 200};
  auto direct = [&] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 220);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, 0.5, 1.25);
    roundedRectPath(cr, area, Radius::all(18));
    cairo_pattern_t* p = cairo_pattern_create_linear(10, 0, 300, 200);
    for (const GradientStop& stop : gradient.stops)
      cairo_pattern_add_color_stop_rgba(p, stop.position, stop.color.r, stop.color.g, stop.color.b, stop.color.a);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_destroy(cr);
    return s;
  };
  auto throughCanvas = [&] {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 220);
    cairo_t* cr = cairo_create(s);
    Canvas canvas(cr);
    canvas.translate({0.5, 1.25});
    canvas.fillRRect(area, Radius::all(18), gradient);
    cairo_destroy(cr);
    return s;
  };
  BlurredMaskCache::ofThisThread().clear();
  cairo_surface_t* expected = direct();
  cairo_surface_t* first = throughCanvas();
  cairo_surface_t* kept = throughCanvas();
  EXPECT_LE(worstDifference(first, expected), 1);
  EXPECT_EQ(worstDifference(kept, first), 0);
  for (cairo_surface_t* s : {expected, first, kept}) cairo_surface_destroy(s);
}

TEST(PaintTest, AKeptScaledImagePaintsWhatDrawingItScaledPaints) {
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 8);
  cairo_t* sc = cairo_create(small);
  cairo_set_source_rgba(sc, 0.2, 0.1, 0.6, 0.7);
  cairo_rectangle(sc, 3, 2, 6, 4);
  cairo_fill(sc);
  cairo_destroy(sc);
  gaussianBlur(small, 1.2, 1.2);
  const Rect dst{4.3, 6.6, 36, 24};
  auto paint = [&](bool kept, Offset at) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 60);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    Canvas canvas(cr);
    canvas.translate(at);
    if (kept)
      canvas.drawKeptImage(small, dst, {42});
    else
      canvas.drawImage(small, dst);
    cairo_destroy(cr);
    return s;
  };
  BlurredMaskCache::ofThisThread().clear();
  for (Offset at : {Offset{0.25, 0.5}, Offset{50.25, 20.5}}) {
    cairo_surface_t* expected = paint(false, at);
    cairo_surface_t* first = paint(true, at);
    cairo_surface_t* again = paint(true, at);
    EXPECT_LE(worstDifference(first, expected), 1) << at.x;
    EXPECT_EQ(worstDifference(again, first), 0) << at.x;
    for (cairo_surface_t* s : {expected, first, again}) cairo_surface_destroy(s);
  }
  cairo_surface_destroy(small);
}

// A subtree paints into an image of its own as it paints into a frame, at any pixel ratio, wherever it
// lies in the window.
TEST(SnapshotTest, PaintsOneSubtreeAtTheAskedPixelRatio) {
  Harness h({200, 100});
  Key key("picture");
  auto red = make<SizedBox>(40.0, 20.0, make<ColoredBox>(Color{1, 0, 0, 1}));
  auto picture = make<Row>(Children{make<SizedBox>(40.0, 20.0), red});
  picture->mainAxisSize = MainAxisSize::min;
  h.pump(make<Align>(Alignment::center(), keyed(key, picture)));
  Element& shown = h.byKey(key).first();
  for (double ratio : {0.5, 1.0, 2.0}) {
    auto image = snapshot(shown, ratio);
    ASSERT_TRUE(image);
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), static_cast<int>(80 * ratio));
    EXPECT_EQ(cairo_image_surface_get_height(image.get()), static_cast<int>(20 * ratio));
    EXPECT_EQ(pixel(image.get(), static_cast<int>(60 * ratio), static_cast<int>(10 * ratio)), 0xffff0000u)
        << ratio;
    EXPECT_EQ(pixel(image.get(), static_cast<int>(20 * ratio), static_cast<int>(10 * ratio)), 0u) << ratio;
  }
  h.pump(make<Align>(Alignment::center(), make<SizedBox>(0.0, 10.0)));
  EXPECT_FALSE(snapshot(h.byType<SizedBox>().first(), 1));
}

}  // namespace
}  // namespace engine::ui
