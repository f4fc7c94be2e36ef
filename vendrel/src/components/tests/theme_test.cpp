#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/ui/media.h"
#include "vendrel/src/components/exact_lines.h"
#include "vendrel/src/components/pango_face_measurer.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/tokens/line_box.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

ui::MediaData mediaOf(ui::Size size, ui::Brightness brightness = ui::Brightness::light) {
  ui::MediaData m;
  m.size = size;
  m.brightness = brightness;
  return m;
}

TEST(ThemeTest, ThemeAttributeFollowsBrightnessUnlessGiven) {
  struct Case {
    Attrs attrs;
    ui::Brightness brightness;
    std::string theme;
  } cases[] = {
      {{}, ui::Brightness::dark, "dark"},
      {{}, ui::Brightness::light, "light"},
      {{{"theme", "light"}}, ui::Brightness::dark, "light"},
  };
  for (const Case& c : cases) {
    ui::Harness h({200, 100});
    h.root().setMedia(mediaOf({200, 100}, c.brightness));
    std::shared_ptr<const Tokens> seen;
    h.pump(themed(make<TokensProbe>(&seen), c.attrs));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->attrs().at("theme"), c.theme);
  }
}

TEST(ThemeTest, SafeAreaInsetsRoundUpToWholePixels) {
  struct Case {
    double padding;
    std::string value;
  } cases[] = {{0.0000005, "0px"}, {33.4, "34px"}, {24.0000001, "24px"}, {24.2, "25px"}, {-3, "0px"}};
  for (const Case& c : cases) {
    EXPECT_EQ(safeAreaEnv(c.padding, 0, 0, 0).at("safe-area-inset-top"), c.value) << c.padding;
  }
}

TEST(ThemeTest, ResizesSettleIntoOneSetWhileOtherChangesRebuildAtOnce) {
  ui::Harness h({200, 100});
  h.root().setMedia(mediaOf({200, 100}));
  std::shared_ptr<const Tokens> seen;
  auto tree = [&] {
    return make<VendrelTheme>(ui::ms(120), appSheet(), Attrs{}, plainTypography(), make<TokensProbe>(&seen));
  };
  h.pump(tree());
  auto first = seen;
  for (double w : {210.0, 220.0, 230.0}) {
    h.root().setMedia(mediaOf({w, 100}));
    h.advance(ui::ms(50));
    EXPECT_EQ(seen, first);
  }
  h.advance(ui::ms(50));
  EXPECT_EQ(seen, first);
  h.advance(ui::ms(50));
  EXPECT_NE(seen, first);
  EXPECT_DOUBLE_EQ(seen->css().vw, 230);

  // A size change followed by a brightness change: the brightness builds at once and the timer is void.
  auto settled = seen;
  h.root().setMedia(mediaOf({240, 100}));
  h.pump();
  EXPECT_EQ(seen, settled);
  h.root().setMedia(mediaOf({240, 100}, ui::Brightness::dark));
  h.pump();
  EXPECT_NE(seen, settled);
  EXPECT_EQ(seen->attrs().at("theme"), "dark");
  auto dark = seen;
  h.advance(ui::ms(200));
  EXPECT_EQ(seen, dark);
}

TEST(ThemeTest, WithoutSettleEverySizeChangeBuildsASet) {
  ui::Harness h({200, 100});
  std::shared_ptr<const Tokens> seen;
  h.pump(themed(make<TokensProbe>(&seen)));
  auto first = seen;
  h.root().setMedia(mediaOf({300, 100}));
  h.pump();
  EXPECT_NE(seen, first);
}

TEST(ThemeTest, NestedScopesChainAndKeepTheirSetsAcrossEqualRebuilds) {
  ui::Harness h({200, 100});
  std::shared_ptr<const Tokens> inner;
  auto tree = [&](Classes classes) {
    return themed(make<VendrelScope>(classes, Attrs{},
                                     make<VendrelScope>(Classes{}, Attrs{{"hue", "purple"}}, make<TokensProbe>(&inner))));
  };
  h.pump(tree({"app-side", "b"}));
  ASSERT_TRUE(inner);
  EXPECT_TRUE(inner->classes().count("app-side"));
  EXPECT_EQ(inner->attrs().at("hue"), "purple");
  auto before = inner;
  h.pump(tree({"b", "app-side"}));
  EXPECT_EQ(inner, before);
}

class ThemeOf : public ui::StatelessComponent {
 public:
  explicit ThemeOf(bool* failed) : failed(failed) {}
  ui::Child build(ui::BuildContext& context) const override {
    EXPECT_EQ(VendrelTheme::maybeOf(context), nullptr);
    try {
      VendrelTheme::of(context);
    } catch (const std::logic_error&) {
      *failed = true;
    }
    return make<ui::SizedBox>(1.0, 1.0);
  }
  bool* failed;
};

TEST(ThemeTest, OfFailsAboveTheTheme) {
  ui::Harness h({100, 100});
  bool failed = false;
  h.pump(make<ThemeOf>(&failed));
  EXPECT_TRUE(failed);
}

// Face metrics given by hand, so line boxes are exact numbers.
class FixedMeasurer : public FaceMeasurer {
 public:
  FixedMeasurer(double a, double d) : m{a, d} {}
  FaceMetrics measure(const TextStyle&) override { return m; }
  FaceMetrics m;
};

TEST(ExactLinesTest, EngineLinesAndCorrectedParagraphHeight) {
  EXPECT_DOUBLE_EQ(ExactLines::engineLine(57, 19.2), 19);
  EXPECT_DOUBLE_EQ(ExactLines::engineLine(60, 19.2), 20);
  EXPECT_DOUBLE_EQ(ExactLines::engineLine(55.5, 19.2), 19);  // nothing fits: round(L)

  setFaceMeasurer(std::make_shared<FixedMeasurer>(0.95, 0.25));
  TextStyle style;
  style.fontSize = 15;
  auto box = normalLineBox(style, 1.5);
  ASSERT_TRUE(box);
  EXPECT_DOUBLE_EQ(box->height, 18);
  EXPECT_DOUBLE_EQ(box->ascent, 14);

  // Unmeasurable styles pass the text through untouched.
  auto text = make<ui::Text>("hi");
  TextStyle noSize;
  noSize.height = 1.2;
  EXPECT_EQ(ExactLines::of(text, noSize, 1), text);
  TextStyle zero = style;
  zero.height = 0.0;
  EXPECT_EQ(ExactLines::of(text, zero, 1), text);
  style.height = 1.2;
  auto wrapped = std::dynamic_pointer_cast<const ExactLines>(ExactLines::of(text, style, 1));
  ASSERT_TRUE(wrapped);
  EXPECT_FALSE(wrapped->firstLineBaseline.has_value());
  setFaceMeasurer(nullptr);
}

TEST(ExactLinesTest, MultiLineParagraphIsStretchedToWholeLineBoxes) {
  ui::Harness h({400, 400});
  ui::TextStyle style;
  style.size = 16;
  style.height = 19.0 / 16;
  auto text = make<ui::Text>("one\ntwo\nthree", style);
  auto lines = make<ExactLines>(19.2, std::nullopt, text);
  h.pump(make<ui::Align>(ui::Alignment::topLeft(), lines));
  ui::Element& e = h.byType<ExactLines>().first();
  double engineHeight = ui::Text::paragraphOf(h.byType<ui::Text>().first())->height();
  double a = ExactLines::engineLine(engineHeight, 19.2);
  int n = static_cast<int>(std::round(engineHeight / a));
  if (std::abs(engineHeight - n * a) <= 0.01) {
    EXPECT_EQ(n, 3);
    EXPECT_NEAR(e.size().height, 3 * 19.2, 1e-9);
  } else {
    EXPECT_DOUBLE_EQ(e.size().height, engineHeight);  // the engine did not give whole lines: no correction
  }
}

TEST(ExactLinesTest, PangoMeasurerGivesNaturalLineHeights) {
  installPangoFaceMeasurer();
  TextStyle style;
  style.fontSize = 16;
  style.family = "DejaVu Sans";
  auto box = normalLineBox(style, 1);
  ASSERT_TRUE(box);
  EXPECT_GT(box->height, 16);
  EXPECT_LT(box->height, 24);
  EXPECT_DOUBLE_EQ(box->height, std::round(box->height));
}

}  // namespace
}  // namespace vendrel
