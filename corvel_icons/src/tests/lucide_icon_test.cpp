#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "corvel_icons/src/lucide_icon.h"

namespace corvel_icons {
namespace {

struct Bounds {
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  bool ok = true;
};

// Walks the commands the generator writes (M, l, h, v, c, z) and collects where the points fall.
Bounds boundsOf(std::string_view data) {
  Bounds bounds;
  std::string text(data);
  const char* p = text.c_str();
  char command = 0;
  double x = 0, y = 0, startX = 0, startY = 0;
  auto number = [&](double& out) {
    while (*p == ' ' || *p == ',') ++p;
    char* end;
    out = std::strtod(p, &end);
    if (end == p) bounds.ok = false;
    p = end;
  };
  auto see = [&] {
    bounds.minX = std::min(bounds.minX, x);
    bounds.maxX = std::max(bounds.maxX, x);
    bounds.minY = std::min(bounds.minY, y);
    bounds.maxY = std::max(bounds.maxY, y);
  };
  while (*p && bounds.ok) {
    while (*p == ' ' || *p == ',') ++p;
    if (!*p) break;
    if (std::isalpha(static_cast<unsigned char>(*p))) command = *p++;
    double v[6];
    switch (command) {
      case 'M':
        number(x), number(y), startX = x, startY = y, command = 'L';
        break;
      case 'L':
        number(x), number(y);
        break;
      case 'l':
        number(v[0]), number(v[1]), x += v[0], y += v[1];
        break;
      case 'h':
        number(v[0]), x += v[0];
        break;
      case 'v':
        number(v[0]), y += v[0];
        break;
      case 'c':
        for (double& n : v) number(n);
        x += v[4], y += v[5];
        break;
      case 'z':
        x = startX, y = startY;
        break;
      default:
        bounds.ok = false;
    }
    see();
  }
  return bounds;
}

TEST(LucideIcons, CatalogueIsSortedAndFound) {
  auto icons = lucideIcons();
  ASSERT_GT(icons.size(), 1500u);
  for (std::size_t i = 1; i < icons.size(); ++i) EXPECT_LT(icons[i - 1].name, icons[i].name);
  for (const char* name : {"arrow-left", "arrow-right", "chevron-left", "chevron-right", "reply", "send", "undo-2",
                           "skip-forward", "log-out", "panel-left", "external-link", "square-arrow-out-up-right",
                           "check", "x", "search"}) {
    const LucideIcon* icon = findLucideIcon(name);
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_EQ(icon->name, name);
  }
  EXPECT_EQ(findLucideIcon("no-such-icon"), nullptr);
  EXPECT_EQ(findLucideIcon(""), nullptr);
}

TEST(LucideIcons, OutlinesFillTheBoxAndFillsOnlyEnclosedAreas) {
  EXPECT_TRUE(findLucideIcon("arrow-left")->fill.empty());    // open strokes enclose nothing
  EXPECT_FALSE(findLucideIcon("circle-check")->fill.empty());  // the circle's inside
  for (const LucideIcon& icon : lucideIcons()) {
    ASSERT_FALSE(icon.path.empty()) << icon.name;
    for (std::string_view data : {icon.path, icon.fill}) {
      if (data.empty()) continue;
      Bounds b = boundsOf(data);
      ASSERT_TRUE(b.ok) << icon.name;
      // Strokes of width 2 in a 24-unit box reach at most one unit past it: about 10.7 in 256 units.
      EXPECT_GE(b.minX, -11) << icon.name;
      EXPECT_GE(b.minY, -11) << icon.name;
      EXPECT_LE(b.maxX, 267) << icon.name;
      EXPECT_LE(b.maxY, 267) << icon.name;
    }
    Bounds shape = boundsOf(icon.path);
    EXPECT_GT(shape.maxX - shape.minX, 20) << icon.name;  // drawn at the 256 scale, not the 24 one
  }
}

// The filled look needs the enclosed area, also where the drawing closes a shape by ending where it began
// rather than with a close command (the bell's body, the heart, the speech bubble, the handset).
TEST(LucideIcons, ShapesThatReturnToTheirStartHaveTheirFill) {
  struct Case {
    const char* name;
    bool encloses;
  } cases[] = {
      {"bell", true},    {"heart", true}, {"message-circle", true}, {"phone", true}, {"moon", true},
      {"map-pin", true}, {"x", false},    {"check", false},         {"send", true},  {"arrow-left", false}};
  for (const Case& c : cases) {
    const LucideIcon* icon = findLucideIcon(c.name);
    ASSERT_NE(icon, nullptr) << c.name;
    EXPECT_EQ(!icon->fill.empty(), c.encloses) << c.name;
  }
}

}  // namespace
}  // namespace corvel_icons
