#include "app/doviridaz/ui/thread/flat_quote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "app/core/facade/memory_calls.h"
#include "app/core/facade/sms.h"
#include "app/doviridaz/ui/thread/message_bubble.h"
#include "app/doviridaz/ui/thread/tests/thread_test_support.h"
#include "app/looks/choices.h"
#include "app/settings/tests/settings_test_support.h"
#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"

namespace doviridaz {
namespace {

namespace ui = engine::ui;
using testing::smsMessage;

// The quoted words read without their markup; what a spoiler hides stays hidden.
TEST(FlatQuoteWords, MarkupIsReadAndLeftOut) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"**Bruno** said hi", "Bruno said hi"},
      {"*soon*", "soon"},
      {"_soon_", "soon"},
      {"~~old~~ new", "old new"},
      {"run `make all` first", "run make all first"},
      {"the answer is ||42||", "the answer is ▒▒"},
      {"||a very long secret indeed||", "▒▒▒▒▒▒▒▒"},
      {"**bold *and italic***", "bold and italic"},
      {"[our plan](https://example.com/plan)", "our plan"},
      {"see https://example.com/a_b_c_ now", "see https://example.com/a_b_c_ now"},
      {"2 * 3 * 4", "2 * 3 * 4"},
      {"a lone ** pair", "a lone ** pair"},
      {"plain words", "plain words"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FlatQuote::shownWords(c.text), c.shown) << c.text;
}

struct QuoteTest : ::testing::Test, testing::BubbleServices {
  ui::Harness h{{600, 400}};

  void show(ui::Child child, bool dark = false, bool rtl = false) {
    ui::Child top = std::make_shared<vendrel::BuildHere>([child](ui::BuildContext& context) -> ui::Child {
      const auto& tokens = vendrel::VendrelTheme::of(context);
      return std::make_shared<ui::ColoredBox>(
          vendrel::toUi(tokens.color("vendrel-bg")),
          std::make_shared<ui::Padding>(ui::EdgeInsets::all(16),
                                        std::make_shared<ui::Align>(ui::Alignment::topLeft(), child)));
    });
    if (rtl) top = std::make_shared<vendrel::VendrelDirectionality>(true, top);
    h.pump(settings::testing::themed(top, dark));
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (auto* e : h.byType<ui::Text>().elements)
      out.push_back(static_cast<const ui::Text&>(e->component()).text);
    return out;
  }
};

TEST_F(QuoteTest, AReplyQuotesTheWordsWithoutTheirMarkup) {
  show(bubble(smsMessage(1, "> **Bruno** asked about ||the surprise||\nYes, Saturday")));
  ASSERT_TRUE(h.byKey(ui::Key("thread-quote-sms:1")).found());
  auto all = texts();
  EXPECT_NE(std::find(all.begin(), all.end(), "Bruno asked about ▒▒▒▒▒▒▒▒"), all.end());
  for (const auto& t : all) {
    EXPECT_EQ(t.find("**"), std::string::npos) << t;
    EXPECT_EQ(t.find("surprise"), std::string::npos) << "a quoted spoiler stays covered: " << t;
  }
}

// The words stand clear of the bar: inset by space step 2 plus the bar's 3 on the start side, 2 from the
// top; in right-to-left text the bar and the extra room move to the right.
TEST_F(QuoteTest, TheBarStandsOnTheStartSide) {
  for (bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    auto quote = std::make_shared<FlatQuote>("Ann", "where are you", ui::Color{0.1, 0.1, 0.1, 1});
    quote->key = ui::Key("quote");
    show(std::make_shared<ui::SizedBox>(300.0, std::nullopt, quote), false, rtl);
    ui::Rect box = h.byKey(ui::Key("quote")).rect();
    ui::Rect name = h.byText("Ann").rect();
    ui::Rect words = h.byText("where are you").rect();
    EXPECT_NEAR(name.top, box.top + 2, 0.5);
    EXPECT_GT(words.top, name.bottom() - 0.5) << "the name above the words";
    if (!rtl) {
      EXPECT_NEAR(name.left, box.left + 8 + 3, 0.5);
    } else {
      EXPECT_GE(box.right() - name.right(), 8 - 0.5);
    }
    // The bar itself: the start column is the accent colour, the other edge the faint ground.
    cairo_surface_flush(h.surface());
    auto pixel = [&](double x, double y) {
      const unsigned char* data = cairo_image_surface_get_data(h.surface());
      const int stride = cairo_image_surface_get_stride(h.surface());
      const unsigned char* p = data + static_cast<int>(y) * stride + static_cast<int>(x) * 4;
      return std::array<int, 3>{p[2], p[1], p[0]};
    };
    const double mid = box.center().y;
    auto barSide = pixel(rtl ? box.right() - 2 : box.left + 1, mid);
    auto farSide = pixel(rtl ? box.left + 1 : box.right() - 2, mid);
    EXPECT_NE(barSide, farSide);
  }
}

TEST_F(QuoteTest, Pictures) {
  for (bool dark : {false, true}) {
    for (double width : {420.0, 1000.0}) {
      h.resize({width, 260});
      auto column = std::make_shared<ui::Column>(ui::Children{
          bubble(smsMessage(
              1, "> **Bruno** asked about ||the surprise|| and `the cake`\nYes, Saturday at eight")),
          std::make_shared<ui::SizedBox>(0.0, 12.0),
          std::make_shared<ui::Align>(
              ui::Alignment{1, 0},
              bubble(smsMessage(2,
                                "> a much longer quoted line that *surely* runs onto a second line and then "
                                "some more words that would run onto a third\nI remember",
                                true))),
      });
      column->crossAxisAlignment = ui::CrossAxisAlignment::start;
      column->mainAxisSize = ui::MainAxisSize::min;
      show(std::make_shared<ui::SizedBox>(width - 32, std::nullopt, column), dark);
      EXPECT_TRUE(h.writePng(std::string(ZELKO_BINARY_DIR) + "/bubble_quote_" + (dark ? "dark_" : "light_") +
                             (width > 800 ? "wide" : "narrow") + ".png"));
    }
  }
}

}  // namespace
}  // namespace doviridaz
