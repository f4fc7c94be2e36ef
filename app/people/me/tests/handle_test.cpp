#include "app/people/me/handle.h"

#include <gtest/gtest.h>

#include "app/people/me/me.h"

namespace me {
namespace {

TEST(Handle, TidiesBeforeTheUsernameRule) {
  struct Case {
    const char* typed;
    const char* tidied;
    bool good;
  };
  const Case cases[] = {
      {"  @@Ana.B_2 ", "ana.b_2", true},
      {"abc", "abc", true},
      {"ab", "ab", false},
      {"_abc", "_abc", false},
      {".abc", ".abc", false},
      {"a..bc", "a..bc", false},
      {"a.b.c", "a.b.c", true},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst", true},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrstu", false},
      {"ana-b", "ana-b", false},
      {"ana b", "ana b", false},
      {"", "", false},
      {"@@@", "", false},
      {"ánna", "ánna", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tidyHandle(c.typed), c.tidied) << c.typed;
    EXPECT_EQ(goodUsername(c.typed), c.good) << c.typed;
    EXPECT_EQ(Me::goodUsername(c.typed), c.good) << c.typed;
  }
}

TEST(Handle, KeysAreLowercaseHexOfTheTidiedText) {
  const std::string key = nameKeyOf("ana");
  EXPECT_EQ(key.size(), 64u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(nameKeyOf(" @ANA"), key);
  EXPECT_NE(nameKeyOf("anb"), key);
  EXPECT_EQ(handleKey("github", "@Ana"), handleKey("github", "ana"));
  EXPECT_NE(handleKey("github", "ana"), handleKey("x", "ana"));
}

TEST(Handle, BareNameDropsAtSignsBetweenBlanks) {
  EXPECT_EQ(bareName("  @@ Ana  "), "Ana");
  EXPECT_EQ(bareName("Ana @x"), "Ana @x");
}

}  // namespace
}  // namespace me
