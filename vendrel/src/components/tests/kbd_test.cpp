#include <gtest/gtest.h>

#include "vendrel/src/components/kit_text.h"
#include "vendrel/src/components/tests/test_support.h"
#include "vendrel/src/components/vendrel_kbd.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

class KbdTest : public ::testing::Test {
 protected:
  ui::Rect capUnder(std::optional<double> ambient, const std::string& label = "K") {
    ui::Child cap = make<VendrelKbd>(make<ui::Text>(label));
    if (ambient) {
      ui::TextStyle style;
      style.size = *ambient;
      cap = make<VendrelDefaultTextStyle>(style, cap);
    }
    h.pump(themed(make<ui::Align>(ui::Alignment::topLeft(), cap)));
    return h.byType<VendrelKbd>().rect();
  }
  ui::Harness h{{300, 100}};
};

TEST_F(KbdTest, HeightFollowsTheSurroundingSizeNotTheFontsMetrics) {
  double b = Tokens::root(appSheet(), {})->len("vendrel-hairline");
  double a = 0.8 * 14;
  EXPECT_NEAR(capUnder(14).height, a + 0.25 * a * 2 + 2 + b, 1e-9);
  double base = 0.8 * 16;  // no ambient style: 16
  EXPECT_NEAR(capUnder(std::nullopt).height, base + 0.25 * base * 2 + 2 + b, 1e-9);
  auto& text = static_cast<const ui::Text&>(h.byText("K").first().component());
  EXPECT_DOUBLE_EQ(text.style.size, base);
}

TEST(LineBoxTest, CentresATallerChildAndKeepsItsHeight) {
  ui::Harness h{{200, 200}};
  h.pump(make<ui::Align>(ui::Alignment::topLeft(), make<LineBox>(10.0, make<ui::SizedBox>(30.0, 40.0))));
  ui::Rect box = h.byType<LineBox>().rect();
  EXPECT_DOUBLE_EQ(box.height, 10);
  EXPECT_DOUBLE_EQ(box.width, 30);
  ui::Rect child = h.byType<ui::SizedBox>().rect();
  EXPECT_DOUBLE_EQ(child.top - box.top, -15);
  h.pump(make<ui::Align>(ui::Alignment::topLeft(), make<LineBox>(12.0, nullptr)));
  EXPECT_DOUBLE_EQ(h.byType<LineBox>().rect().height, 12);
  EXPECT_DOUBLE_EQ(h.byType<LineBox>().rect().width, 0);
}

TEST(KbdFamiliesTest, OneMonospaceFamilySetsNoFallbacks) {
  ui::Harness h{{300, 100}};
  for (auto [families, fallbacks] :
       {std::pair<std::string, size_t>{"\"Mono A\"", 0}, {"\"Mono A\", \"Mono B\", \"Mono C\"", 2}}) {
    auto sheet = std::make_shared<const TokenSheet>(TokenSheet::parse(
        std::string(appTokenSheetText()) + ":root { --vendrel-font-mono: " + families + "; }"));
    h.pump(make<VendrelTheme>(
        std::nullopt, sheet, Attrs{}, plainTypography(),
        make<ui::Align>(ui::Alignment::topLeft(), make<VendrelKbd>(make<ui::Text>("Esc")))));
    auto& text = static_cast<const ui::Text&>(h.byText("Esc").first().component());
    EXPECT_EQ(text.style.family, "Mono A");
    EXPECT_EQ(text.style.fallbacks.size(), fallbacks);
  }
}

}  // namespace
}  // namespace vendrel
