#include "app/core/shell/nav_history.h"

#include <gtest/gtest.h>

#include "engine/ui/layout.h"

namespace core {
namespace {

namespace ui = engine::ui;

ui::Child page(const std::string& key) {
  auto box = std::make_shared<ui::SizedBox>(1.0, 1.0);
  box->key = key;
  return box;
}

NavPlace at(const std::string& side, ui::Child p = nullptr) {
  NavPlace place;
  place.side = side;
  place.page = std::move(p);
  return place;
}

TEST(NavPlace, Sameness) {
  auto a = page("thread-1-");
  EXPECT_TRUE(at("messages", a).same(at("messages", a)));
  EXPECT_TRUE(at("messages", a).same(at("messages", page("thread-1-"))));
  EXPECT_FALSE(at("messages", a).same(at("archive", a)));
  EXPECT_FALSE(at("messages", a).same(at("messages")));
  EXPECT_FALSE(at("messages", page("")).same(at("messages", page(""))));
  EXPECT_FALSE(at("messages", a).same(at("messages", std::make_shared<ui::Center>(nullptr))));
}

TEST(NavHistory, SamePlaceReplacesAndKeepsForwardEntries) {
  NavHistory history;
  int told = 0;
  auto listening = history.listen([&] { ++told; });
  history.visit(at("messages"));
  history.visit(at("messages", page("thread-1-")));
  history.visit(at("messages", page("thread-2-")));
  ASSERT_TRUE(history.move(-1));
  EXPECT_EQ(history.index(), 1);
  int before = told;
  history.visit(at("messages", page("thread-1-")));
  EXPECT_EQ(told, before);
  EXPECT_EQ(history.places().size(), 3u);
  history.visit(at("archive"));
  EXPECT_EQ(history.places().size(), 3u);  // the forward entry went
  EXPECT_EQ(history.places().back().side, "archive");
}

TEST(NavHistory, KeepsAHundredAndEnds) {
  NavHistory history;
  for (int i = 0; i < 101; ++i)
    history.visit(at("messages", page("p" + std::to_string(i))));
  EXPECT_EQ(history.places().size(), 100u);
  EXPECT_EQ(history.index(), 99);
  EXPECT_EQ(history.places().front().page->key.local(), "p1");
  EXPECT_FALSE(history.move(1));
  for (int i = 0; i < 99; ++i)
    ASSERT_TRUE(history.move(-1));
  EXPECT_FALSE(history.move(-1));
}

TEST(NavHistory, DropAndFlags) {
  NavHistory history;
  history.drop(1);
  EXPECT_EQ(history.index(), -1);
  history.visit(at("messages"));
  history.visit(at("circle:abc"));
  history.visit(at("archive"));
  history.move(-1);
  history.drop(-1);  // the left circle, stepping back: the index stays and lands on the one before
  EXPECT_EQ(history.places().size(), 2u);
  EXPECT_EQ(history.places()[history.index()].side, "archive");
  int told = 0;
  auto listening = history.listen([&] { ++told; });
  history.sideIs(true, false);
  history.sideIs(true, false);
  history.setOver(true);
  history.setOver(true);
  EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace core
