#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>

#include "engine/ui/semantics.h"
#include "vendrel/src/components/app_icon.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

const corvel_icons::LucideIcon& icon(const char* name) {
  const corvel_icons::LucideIcon* found = corvel_icons::findLucideIcon(name);
  EXPECT_NE(found, nullptr) << name;
  return *found;
}

std::shared_ptr<const TokenSheet> sheetWith(const std::string& extra) {
  std::string text(appTokenSheetText());
  text += extra;
  return std::make_shared<const TokenSheet>(TokenSheet::parse(text));
}

const DrawnIconPainter& painterIn(ui::Harness& h) {
  return static_cast<const DrawnIcon&>(h.byType<DrawnIcon>().first().component()).painter;
}

TEST(AppIconTest, DirectionBoundIconsAreMirroredRightToLeft) {
  struct Case {
    const char* name;
    bool rtl;
    bool mirrored;
  } cases[] = {{"chevron-right", true, true}, {"chevron-right", false, false}, {"chevron-down", true, false}};
  for (const Case& c : cases) {
    ui::Harness h({100, 100});
    auto appIcon = make<AppIcon>(icon(c.name), 24);
    appIcon->color = Color{0, 0, 0, 1};
    h.pump(themed(make<VendrelDirectionality>(c.rtl, make<ui::Center>(appIcon))));
    EXPECT_EQ(h.byType<ui::Transform>().found(), c.mirrored) << c.name << " " << c.rtl;
  }
  // Pixels: a right chevron drawn right to left has its ink on the other side of the centre.
  auto inkSide = [](bool rtl) {
    ui::Harness h({48, 48});
    auto appIcon = make<AppIcon>(icon("chevron-right"), 48);
    appIcon->color = Color{0, 0, 0, 1};
    h.pump(themed(make<VendrelDirectionality>(rtl, make<ui::Align>(ui::Alignment::topLeft(), appIcon))));
    cairo_surface_t* s = h.surface();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    double left = 0, right = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) (x < 24 ? left : right) += data[y * stride + x * 4 + 3];
    }
    return right - left;
  };
  double ltr = inkSide(false), rtl = inkSide(true);
  EXPECT_GT(std::abs(ltr), 1000);
  EXPECT_NEAR(rtl, -ltr, std::abs(ltr) * 0.1);  // mirrored, up to the edges antialiasing falls on
}

TEST(AppIconTest, PixelLookFollowsTheTrimmedToken) {
  struct Case {
    const char* value;
    const char* name;
    bool filled;
    bool pixel;
    size_t fills;
  } cases[] = {
      {" pixel ", "arrow-down", false, true, 0},
      {"Pixel", "arrow-down", false, false, 0},
      {"pixel", "circle", true, false, 1},  // no pixel art: normal look, with its faint fill
  };
  for (const Case& c : cases) {
    ui::Harness h({100, 100});
    auto appIcon = make<AppIcon>(icon(c.name), 24);
    appIcon->filled = c.filled;
    auto sheet = sheetWith(std::string("\n:root { --app-icons: ") + c.value + "; }\n");
    h.pump(make<VendrelTheme>(std::nullopt, sheet, Attrs{}, plainTypography(), make<ui::Center>(appIcon)));
    const DrawnIconPainter& p = painterIn(h);
    EXPECT_EQ(p.pixel, c.pixel) << c.value;
    EXPECT_DOUBLE_EQ(p.viewBox, c.pixel ? 24 : 256);
    EXPECT_EQ(p.fills.size(), c.fills) << c.name;
  }
}

TEST(AppIconTest, ColourComesFromTheIconThemeThenTheTextThenBlack) {
  Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  struct Case {
    std::optional<Color> theme;
    std::optional<Color> text;
    Color expected;
  } cases[] = {{red, blue, red}, {std::nullopt, blue, blue}, {std::nullopt, std::nullopt, Color{0, 0, 0, 1}}};
  for (const Case& c : cases) {
    ui::Harness h({100, 100});
    ui::Child tree = make<ui::Center>(make<AppIcon>(icon("check"), 24));
    if (c.text) tree = make<VendrelTextInk>(*c.text, tree);
    if (c.theme) tree = make<VendrelIconTheme>(c.theme, tree);
    h.pump(themed(tree));
    EXPECT_EQ(painterIn(h).color, c.expected);
  }
}

TEST(AppIconTest, LabelledIconsAreImagesAndOthersAreHidden) {
  ui::Harness h({100, 100});
  auto labelled = make<AppIcon>(icon("check"), 24);
  labelled->label = "Done";
  h.pump(themed(make<ui::Row>(ui::Children{labelled, make<AppIcon>(icon("x"), 24)})));
  const ui::SemanticsNode* node = h.root().semantics().findByLabel("Done");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->properties.role, ui::SemanticsRole::image);
  EXPECT_TRUE(h.byType<ui::ExcludeSemantics>().found());
}

TEST(AppIconTest, FillLayerIsFaintAndUnreadableMarksDrawNothing) {
  // A half-transparent colour gives a fill layer at a tenth of full opacity.
  DrawnIconPainter p;
  p.fills = {"M0 0h256v256H0z"};
  p.color = Color{0, 0, 0, 0.5};
  p.fade = 0.2;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(s);
  ui::Canvas canvas(cr);
  p.paint(canvas, {4, 4});
  paintMark(canvas, {4, 4}, "M0 0 X1 2", Color{1, 0, 0, 1});  // refused quietly
  cairo_surface_flush(s);
  EXPECT_NEAR(cairo_image_surface_get_data(s)[3] / 255.0, 0.1, 0.01);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  DrawnIconPainter same = p;
  EXPECT_FALSE(same.shouldRepaint(p));
  same.fade = 0.3;
  EXPECT_TRUE(same.shouldRepaint(p));
}

}  // namespace
}  // namespace vendrel
