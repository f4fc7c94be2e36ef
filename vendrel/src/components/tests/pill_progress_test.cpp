#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_pill.h"
#include "vendrel/src/components/vendrel_progress_bar.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

TEST(PillTest, ColoursFollowToneAndVariant) {
  struct Case {
    VendrelPillTone tone;
    VendrelPillVariant variant;
    const char *fill, *border, *text;
  } cases[] = {
      {VendrelPillTone::neutral, VendrelPillVariant::solid, "vendrel-gray-9", nullptr,
       "vendrel-accent-contrast"},
      {VendrelPillTone::accent, VendrelPillVariant::solid, "vendrel-accent-solid", nullptr,
       "vendrel-accent-contrast"},
      {VendrelPillTone::danger, VendrelPillVariant::solid, "vendrel-danger-solid", nullptr,
       "vendrel-danger-contrast"},
      {VendrelPillTone::neutral, VendrelPillVariant::soft, "vendrel-hover", nullptr, "vendrel-text-muted"},
      {VendrelPillTone::success, VendrelPillVariant::soft, "vendrel-success-soft", nullptr,
       "vendrel-success-text"},
      {VendrelPillTone::neutral, VendrelPillVariant::outline, nullptr, "vendrel-border-strong",
       "vendrel-text-muted"},
      {VendrelPillTone::warning, VendrelPillVariant::outline, nullptr, "vendrel-warning-border",
       "vendrel-warning-text"},
  };
  auto same = [](const char* a, const char* b) { return (!a && !b) || (a && b && std::strcmp(a, b) == 0); };
  auto tokens = Tokens::root(appSheet(), {});
  for (const Case& c : cases) {
    VendrelPill::Colors got = VendrelPill::colorsOf(c.tone, c.variant);
    EXPECT_TRUE(same(got.fill, c.fill)) << (got.fill ? got.fill : "none");
    EXPECT_TRUE(same(got.border, c.border)) << (got.border ? got.border : "none");
    EXPECT_TRUE(same(got.text, c.text)) << got.text;
    // Every token the pill reads is in the kit's sheet.
    for (const char* name : {got.fill, got.border, got.text})
      if (name) {
        EXPECT_NO_THROW(tokens->color(name)) << name;
      }
  }
}

TEST(PillTest, IsAsWideAsItsLabelAndOneLineTall) {
  ui::Harness h{{400, 100}};
  h.pump(themed(make<ui::Align>(
      ui::Alignment::topLeft(),
      make<VendrelPill>(VendrelPillTone::accent, VendrelPillVariant::soft, make<ui::Text>("New")))));
  ui::Rect pill = h.byType<VendrelPill>().rect();
  EXPECT_DOUBLE_EQ(pill.height, 22);
  EXPECT_LT(pill.width, 60);
  EXPECT_GT(pill.width, h.byText("New").rect().width);
}

class ProgressTest : public ::testing::Test {
 protected:
  void show(std::optional<double> value, bool endless = false) {
    auto bar = make<VendrelProgressBar>(value, "Getting the update");
    bar->endless = endless;
    bar->size = VendrelProgressBarSize::md;
    ui::Child tree = themed(make<ui::Padding>(
        ui::EdgeInsets{0, 0, 0, 0},
        make<ui::Align>(ui::Alignment::topLeft(), make<ui::SizedBox>(200.0, std::nullopt, bar))));
    if (rtl) tree = make<VendrelDirectionality>(true, tree);
    h.pump(tree);
  }
  // The blue of a pixel in the middle row of the bar: the accent fill has far more than the grey track.
  int blue(int x) {
    cairo_surface_t* s = h.surface();
    cairo_surface_flush(s);
    int stride = cairo_image_surface_get_stride(s);
    auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + 5 * stride);
    uint32_t p = row[x];
    return static_cast<int>(p & 0xff) - static_cast<int>((p >> 16) & 0xff);
  }
  std::string spoken() {
    h.root().semantics().update(*h.root().rootElement());
    const ui::SemanticsNode* n = h.root().semantics().findByLabel("Getting the update");
    return n ? n->properties.value : "?";
  }
  bool rtl = false;
  ui::Harness h{{200, 20}};
};

TEST_F(ProgressTest, ValuesAreClampedToTheTrack) {
  show(150);
  EXPECT_EQ(spoken(), "100");
  EXPECT_GT(blue(195), 50);
  show(-5);
  h.advance(ui::ms(400));
  EXPECT_EQ(spoken(), "0");
  EXPECT_LT(blue(5), 30);
}

TEST_F(ProgressTest, EndlessUntilAValueThenTheFillGrows) {
  show(std::nullopt);
  EXPECT_EQ(spoken(), "");
  h.advance(ui::ms(700));
  show(40, true);
  EXPECT_EQ(spoken(), "");
  show(40);
  EXPECT_LT(blue(40), 30);  // starts empty
  h.advance(ui::ms(600));
  EXPECT_GT(blue(40), 50);
  EXPECT_LT(blue(120), 30);
  EXPECT_EQ(spoken(), "40");
}

TEST_F(ProgressTest, RightToLeftFillsFromTheRight) {
  rtl = true;
  show(30);
  EXPECT_GT(blue(195), 50);
  EXPECT_LT(blue(5), 30);
}

TEST_F(ProgressTest, ReducedMotionBreathesInPlace) {
  ui::MediaData media = h.root().media();
  media.reduceMotion = true;
  h.root().setMedia(media);
  show(std::nullopt);
  h.advance(ui::ms(700));
  EXPECT_EQ(blue(10), blue(190));
  EXPECT_GT(blue(10), 10);
}

TEST(ProgressTextTest, WholeNumbersHaveNoDecimals) {
  EXPECT_EQ(VendrelProgressBar::percentText(42), "42");
  EXPECT_EQ(VendrelProgressBar::percentText(42.5), "42.5");
  EXPECT_EQ(VendrelProgressBar::percentText(0.1), "0.1");
}

}  // namespace
}  // namespace vendrel
