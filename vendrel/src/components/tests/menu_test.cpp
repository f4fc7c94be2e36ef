#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "engine/ui/scroll_view.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/menu.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/tests/test_support.h"

namespace vendrel {
namespace {

using namespace vendrel::testing;

class MenuTest : public ::testing::Test {
 protected:
  // The owner of a menu: keeps the open flag and pumps again whenever the menu asks for a change.
  void pumpMenu(std::vector<std::string> rows, bool withLabelsOnly = false) {
    rows_ = std::move(rows);
    labelsOnly_ = withLabelsOnly;
    rebuild();
  }
  void rebuild() {
    ui::Children items;
    if (labelsOnly_) {
      items = {make<VendrelMenuLabel>("Section"), make<VendrelMenuSeparator>()};
    } else {
      items.push_back(make<VendrelMenuLabel>("Filters"));
      for (const std::string& r : rows_) {
        auto item = make<VendrelMenuItem>(nullptr, make<ui::Text>(r), [this, r] { chosen.push_back(r); });
        items.push_back(item);
      }
    }
    VendrelMenuStyle style{160, 240, maxHeight};
    auto menu = make<VendrelMenu>(
        [](ui::BuildContext&, const VendrelTrigger& t) -> ui::Child {
          auto toggle = t.toggle;
          auto p = std::make_shared<VendrelPressable>([](ui::BuildContext&, const PressState&) -> ui::Child {
            return make<ui::SizedBox>(80.0, 30.0, make<ui::Text>("Menu"));
          });
          p->onTap = toggle;
          p->semanticLabel = "trigger";
          return p;
        },
        open,
        [this](bool v) {
          log.push_back(v ? "open" : "closed");
          open = v;
        },
        "Filters", style, items);
    h.pump(themed(make<ui::Align>(ui::Alignment::topLeft(), make<ui::Padding>(ui::EdgeInsets::all(20), menu))));
    h.advance(ui::ms(250));
    if (open != shownOpen_) {
      shownOpen_ = open;
      rebuild();
    }
  }
  void key(std::uint32_t k) {
    h.key(k);
    rebuild();
  }
  std::string focused() {
    ui::FocusNode* f = h.root().focus().primaryFocus();
    if (!f) return "none";
    if (f->debugLabel != "VendrelMenu row") return f->debugLabel;
    // The row whose label sits inside the focused element.
    for (const std::string& r : rows_) {
      ui::Element* e = &h.byText(r).first();
      for (; e; e = e->parent()) {
        if (e == f->context()) return r;
      }
    }
    return "row?";
  }

  ui::Harness h{{500, 500}};
  bool open = false;
  bool shownOpen_ = false;
  bool labelsOnly_ = false;
  std::optional<double> maxHeight;
  std::vector<std::string> rows_;
  std::vector<std::string> chosen;
  std::vector<std::string> log;
};

TEST_F(MenuTest, ArrowsHomeAndEndWrapAroundTheRows) {
  pumpMenu({"All", "Unread", "Groups"});
  h.tap(h.byText("Menu"));
  rebuild();
  ASSERT_TRUE(h.byText("Unread").found());
  EXPECT_TRUE(h.byText("FILTERS").found());  // labels are upper-cased
  EXPECT_EQ(focused(), "All");
  struct Step {
    std::uint32_t key;
    const char* expected;
  } steps[] = {{ui::keys::down, "Unread"}, {ui::keys::down, "Groups"}, {ui::keys::down, "All"},
               {ui::keys::up, "Groups"},   {ui::keys::home, "All"},    {ui::keys::end, "Groups"},
               {ui::keys::left, "Groups"}, {ui::keys::right, "Groups"}};
  for (const Step& s : steps) {
    key(s.key);
    EXPECT_EQ(focused(), s.expected) << s.key;
  }
  EXPECT_TRUE(open);
}

TEST_F(MenuTest, EnterChoosesClosesAndReturnsFocusToTheTrigger) {
  pumpMenu({"All", "Unread"});
  h.key(ui::keys::tab);
  key(ui::keys::enter);
  ASSERT_TRUE(open);
  key(ui::keys::down);
  key(ui::keys::enter);
  EXPECT_EQ(chosen, std::vector<std::string>{"Unread"});
  EXPECT_EQ(log, (std::vector<std::string>{"open", "closed"}));
  EXPECT_FALSE(h.byText("Unread").found());
  ui::FocusNode* f = h.root().focus().primaryFocus();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->debugLabel, "");  // the trigger pressable's own node
}

TEST_F(MenuTest, EscapeClosesAndTabClosesWithoutTakingTheTab) {
  pumpMenu({"All"});
  h.tap(h.byText("Menu"));
  rebuild();
  key(ui::keys::escape);
  EXPECT_FALSE(open);
  h.tap(h.byText("Menu"));
  rebuild();
  ASSERT_TRUE(open);
  key(ui::keys::tab);
  EXPECT_FALSE(open);
  EXPECT_EQ(log, (std::vector<std::string>{"open", "closed", "open", "closed"}));
}

TEST_F(MenuTest, OutsidePressClosesAndMenusOfLabelsFocusThePanel) {
  pumpMenu({}, true);
  h.tap(h.byText("Menu"));
  rebuild();
  EXPECT_EQ(focused(), "VendrelMenu panel");
  key(ui::keys::down);
  EXPECT_EQ(focused(), "VendrelMenu panel");
  h.tap({400, 400});
  rebuild();
  EXPECT_FALSE(open);
}

TEST_F(MenuTest, PanelWidthFollowsTheWidestRowWithinTheStyle) {
  pumpMenu({"A"});
  h.tap(h.byText("Menu"));
  rebuild();
  double narrow = h.byType<VendrelMenuItem>().rect().width;
  EXPECT_GE(narrow, 160 - 20);  // at least the minimum width less the panel's padding
  EXPECT_LE(narrow, 160);
}

TEST_F(MenuTest, ArrowKeysScrollTheFocusedRowIntoView) {
  maxHeight = 120;
  std::vector<std::string> many;
  for (int i = 0; i < 12; ++i) many.push_back("Row " + std::to_string(i));
  pumpMenu(many);
  h.tap(h.byText("Menu"));
  rebuild();
  key(ui::keys::end);
  EXPECT_EQ(focused(), "Row 11");
  ui::Rect row = h.byText("Row 11").rect();
  ui::Rect panel = h.byType<ui::ScrollView>().rect();
  EXPECT_LE(row.bottom(), panel.bottom() + 0.5);
  EXPECT_GE(row.top, panel.top - 0.5);
}

}  // namespace
}  // namespace vendrel

namespace vendrel {
namespace {

using namespace vendrel::testing;

TEST(MenuRowTest, RowsReadRightToLeftInARightToLeftLayout) {
  for (bool rtl : {false, true}) {
    ui::Harness h({300, 100});
    auto item = make<VendrelMenuItem>(make<ui::SizedBox>(10.0, 10.0), make<ui::Text>("Label"), [] {});
    h.pump(themed(make<VendrelDirectionality>(rtl, make<ui::SizedBox>(200.0, std::nullopt, item))));
    double lead = h.byType<ui::SizedBox>().elements[2]->globalRect().center().x;
    double label = h.byText("Label").center().x;
    EXPECT_EQ(lead < label, !rtl) << rtl;
  }
}

}  // namespace
}  // namespace vendrel
