#include "app/doviridaz/ui/thread/composer_menu.h"

#include <gtest/gtest.h>

namespace doviridaz {
namespace {

TEST(ComposerMenu, StaysOnScreenBesideTheAnchor) {
  struct Case {
    double width, x, y;
    ComposerMenuPlace place;
  } cases[] = {
      {300, 40, 200, {8, 144, 284}},    // pushed in from the left edge
      {300, 290, 200, {52, 144, 240}},  // kept 248 from the right edge
      {800, 400, 30, {280, 8, 512}},    // never above the top margin
      {200, 100, 100, {8, 44, 184}},    // a narrow screen starts at the margin
  };
  for (const auto& c : cases) {
    const ComposerMenuPlace p = composerMenuPlace(c.width, {c.x, c.y});
    EXPECT_DOUBLE_EQ(p.left, c.place.left) << c.width << " " << c.x;
    EXPECT_DOUBLE_EQ(p.top, c.place.top) << c.width << " " << c.x;
    EXPECT_DOUBLE_EQ(p.maxWidth, c.place.maxWidth) << c.width << " " << c.x;
  }
}

}  // namespace
}  // namespace doviridaz
