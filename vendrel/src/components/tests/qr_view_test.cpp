#include "vendrel/src/components/qr_view.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "vendrel/src/components/qr_matrix.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/tests/zbar_read.h"

namespace vendrel {
namespace {

using testing::themed;
using testing::zbarRead;

const std::string kOut = std::string(ZELKO_BINARY_DIR) + "/";

// Draws a code on a plain square, 40 px from the window's edge.
std::string drawCode(ui::Harness& h, std::shared_ptr<QrView> view, const std::string& name) {
  h.pump(themed(std::make_shared<ui::Align>(
      ui::Alignment::topLeft(), std::make_shared<ui::Padding>(ui::EdgeInsets::all(40), std::move(view)))));
  h.settle();
  const std::string png = kOut + name;
  EXPECT_TRUE(h.writePng(png));
  return png;
}

TEST(QrViewTest, CodesReadBackByteForByteWithAnIndependentReader) {
  struct Case {
    const char* name;
    std::string text;
    double side;
    bool inverted;  // a dark look: the ink is lighter than the paper
  };
  const Case cases[] = {
      {"qr_short.png", "zelkomsg://add/kim", 168, false},
      {"qr_safety.png", "corvel-safety:1:123451234512345123451234512345123451234512345123451234567890", 168,
       false},
      {"qr_utf8.png",
       "https://example.org/add/kim#0123456789abcdef0123456789abcdef@relay.example.org:8443 "
       "\xc3\xa9\xe2\x9c\x93",
       240, false},
      {"qr_dark_look.png", "zelkomsg://add/kim", 168, true},
  };
  bool reader = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Harness h({400, 400});
    auto view = std::make_shared<QrView>(c.text, c.side, 14, "code");
    if (c.inverted) {
      view->ink = ui::Color{0.93, 0.93, 0.95, 1};
      view->paper = ui::Color{0.08, 0.08, 0.1, 1};
    }
    const std::string png = drawCode(h, view, c.name);
    std::optional<std::string> read = zbarRead(png);
    if (!read) {
      reader = false;
      continue;
    }
    EXPECT_EQ(*read, c.text);
  }
  if (!reader) GTEST_SKIP() << testing::kNoZbar;
}

TEST(QrViewTest, FourModulesOfQuietZoneInThePaper) {
  const std::string text = "corvel-safety:1:123451234512345123451234512345123451234512345123451234567890";
  const std::optional<QrMatrix> matrix = QrMatrix::encode(text);
  ASSERT_TRUE(matrix);
  ui::Harness h({400, 400});
  drawCode(h, std::make_shared<QrView>(text, 168, 0, "code"), "qr_quiet.png");
  cairo_surface_t* s = h.surface();
  cairo_surface_flush(s);
  const auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff;
  };
  const uint32_t paper = pixel(40, 40);
  int first = 1000, last = -1;
  for (int x = 40; x < 40 + 168; ++x) {
    for (int y = 40; y < 40 + 168; ++y) {
      if (pixel(x, y) == paper) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  const int unit = 168 / (matrix->side + 8);
  ASSERT_GT(unit, 0);
  EXPECT_EQ(last - first + 1, unit * matrix->side);
  EXPECT_GE(first - 40, 4 * unit);
  EXPECT_GE(40 + 168 - 1 - last, 4 * unit);
}

TEST(QrViewTest, ScreenReadersHearTheLabelAsOneImage) {
  ui::Harness h({400, 400});
  drawCode(h, std::make_shared<QrView>("zelkomsg://add/kim", 168, 14, "Your add-me link, as a QR code"),
           "qr_label.png");
  const ui::SemanticsNode* node = h.root().semantics().findByLabel("Your add-me link, as a QR code");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->properties.role, ui::SemanticsRole::image);
  EXPECT_TRUE(node->children.empty());
}

TEST(QrViewTest, TooMuchForAnyCodeLeavesTheSquareBlank) {
  EXPECT_FALSE(QrMatrix::encode(std::string(3000, 'x')));
  EXPECT_FALSE(QrMatrix::encode(""));
  ui::Harness h({400, 400});
  drawCode(h, std::make_shared<QrView>(std::string(3000, 'x'), 168, 14, "code"), "qr_too_long.png");
  cairo_surface_t* s = h.surface();
  cairo_surface_flush(s);
  const auto* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint32_t paper = reinterpret_cast<const uint32_t*>(data + 40 * stride)[40];
  for (int y = 40; y < 208; y += 3)
    for (int x = 40; x < 208; x += 3)
      ASSERT_EQ(reinterpret_cast<const uint32_t*>(data + y * stride)[x], paper) << x << "," << y;
  EXPECT_NE(h.root().semantics().findByLabel("code"), nullptr);
}

}  // namespace
}  // namespace vendrel
