#include "app/core/state/names.h"

#include <gtest/gtest.h>

#include "engine/ui/harness.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"

namespace core {
namespace {

namespace ui = engine::ui;

TEST(NamesTest, BareNameDropsLeadingAtsAndBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  @@sam  ", "sam"},
      {"@ sam", "sam"},
      {"sam", "sam"},
      {"sam@home", "sam@home"},
      {"@", ""},
      {"", ""},
      {" @ ", ""},
      {"@sam @x", "sam @x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bareName(c.in), c.out) << '"' << c.in << '"';
}

TEST(NamesTest, NameStyleTextForm) {
  EXPECT_EQ(toString(NameStyle::gradient), "NameStyle.gradient");
  EXPECT_EQ(toString(NameStyle::frame), "NameStyle.frame");
  EXPECT_NE(NameStyle::glow, NameStyle::shimmer);
}

TEST(NamesTest, TapInsideNestedMarkersCountsUnderTheInnerName) {
  ui::Harness h({200, 100});
  auto inner = std::make_shared<UsageName>("Pinned", std::make_shared<ui::Text>("Pin"));
  auto outer = std::make_shared<UsageName>(
      "Archived", std::make_shared<ui::Column>(ui::Children{std::make_shared<ui::Text>("Archive"), inner}));
  h.pump(outer);
  EXPECT_EQ(UsageName::nearest(h.byText("Pin").first()), "Pinned");
  EXPECT_EQ(UsageName::nearest(h.byText("Archive").first()), "Archived");
}

TEST(NamesTest, WatchedNameKeepsItsPair) {
  const WatchedName watched("ana", "f-12");
  EXPECT_EQ(watched.username, "ana");
  EXPECT_EQ(watched.id, "f-12");
}

}  // namespace
}  // namespace core
