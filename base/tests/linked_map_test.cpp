#include "base/linked_map.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(LinkedMap, SetKeepsPlacePutAndTouchMoveToNewest) {
  LinkedMap<std::string, int> m;
  m.set("a", 1);
  m.set("b", 2);
  m.set("c", 3);
  m.set("a", 10);  // keeps its place
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(*m.find("a"), 10);
  m.put("a", 11);  // moves to the newest place
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(m.touch("b"));
  EXPECT_FALSE(m.touch("zz"));
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"c", "a", "b"}));
  m.getOrAdd("d") = 4;
  m.dropOldestBeyond(2);
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(m.take("b"), 2);
  EXPECT_FALSE(m.take("b"));
  m.eraseIf([](const auto& item) { return item.second == 4; });
  EXPECT_TRUE(m.empty());
  m.popFront();  // on an empty map: nothing
}

TEST(LinkedMap, PairKeys) {
  LinkedMap<std::pair<std::string, std::string>, int, PairHash> m;
  m.set({"peer", "e1"}, 1);
  m.set({"other", "e1"}, 2);
  EXPECT_EQ(*m.find({"peer", "e1"}), 1);
  EXPECT_EQ(*m.find({"other", "e1"}), 2);
  EXPECT_FALSE(m.contains({"peer", "e2"}));
}

TEST(LinkedMap, ACopyOutlivesItsOriginal) {
  auto copy = [] {
    LinkedMap<std::string, std::string> original;
    original.set("a", "first");
    original.set("b", "second");
    LinkedMap<std::string, std::string> copied(original);
    LinkedMap<std::string, std::string> assigned;
    assigned = original;
    original.set("a", "changed");
    EXPECT_EQ(*assigned.find("a"), "first");
    return copied;
  }();
  ASSERT_NE(copy.find("b"), nullptr);
  EXPECT_EQ(*copy.find("b"), "second");
  copy.erase("a");
  EXPECT_EQ(copy.keys(), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace base
