#include "base/text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Text, LowerTrimAndUtf16Length) {
  EXPECT_EQ(asciiLower("Relay.EXAMPLE:443"), "relay.example:443");
  EXPECT_EQ(asciiLower("ÄB"),
            "\xc3\x84"
            "b");  // only ASCII letters change
  EXPECT_EQ(trimmed(" \t x y \n"), "x y");
  EXPECT_EQ(trimmed("   "), "");
  const std::pair<std::string, std::size_t> lengths[] = {{"", 0},
                                                         {"abc", 3},
                                                         {"\xc3\xa9", 1},
                                                         {"\xe2\x82\xac", 1},
                                                         {"\xf0\x9f\x98\x80", 2},
                                                         {"a\xf0\x9f\x98\x80z", 4}};
  for (const auto& [text, units] : lengths)
    EXPECT_EQ(utf16Length(text), units) << text;
}

}  // namespace
}  // namespace base
