#include "app/core/words/translated.h"

#include <gtest/gtest.h>

#include "app/core/words/tests/words_fixture.h"

namespace core {
namespace {

namespace ui = engine::ui;
using TranslatedTest = WordsFixture;

TEST_F(TranslatedTest, PlaceholdersAreFilledAfterTranslating) {
  EXPECT_EQ(tf("Stop being friends with {name}?", {{"name", "Ana"}}), "Stop being friends with Ana?");
  use("id");
  EXPECT_EQ(tf("Stop being friends with {name}?", {{"name", "Ana"}}), "Berhenti berteman dengan Ana?");
  EXPECT_EQ(tf("Stop being friends with {name}?", {}), "Berhenti berteman dengan {name}?");
  EXPECT_EQ(tf("{n} of {n} from {who}", {{"n", 3}, {"who", "Ana"}}), "3 of 3 from Ana");
  EXPECT_EQ(tf("{x}", {{"x", 2.5}}), "2.5");
  EXPECT_EQ(tf("{x}", {{"x", "{x}"}}), "{x}");  // a value is not filled again
}

TEST_F(TranslatedTest, PartsAreTranslatedOneByOneWhenTheWholeIsNot) {
  use("id");
  EXPECT_EQ(translatedParts("Archived · Pinned"), "Diarsipkan · Disematkan");
  EXPECT_EQ(translatedParts("Archived · Someone"), "Diarsipkan · Someone");
  EXPECT_EQ(translatedParts("Archived"), "Diarsipkan");
  EXPECT_EQ(translatedParts("Nothing here"), "Nothing here");
}

TEST_F(TranslatedTest, OwnWordsAreIsolatedOnlyInARightToLeftInterface) {
  EXPECT_EQ(ownWords("hello"), "hello");
  EXPECT_EQ(ownDirection("שלום"), std::nullopt);
  use("he");
  EXPECT_EQ(ownWords("hello"), "\u2068hello\u2069");
  EXPECT_EQ(ownWords(""), "");
}

TEST_F(TranslatedTest, OwnDirectionInARightToLeftInterface) {
  use("he");
  struct Case {
    const char* text;
    std::optional<ui::TextDirection> direction;
  } cases[] = {
      {"مرحبا بك", ui::TextDirection::rtl},
      {"123 hello", ui::TextDirection::ltr},
      {"12 - 34 !", std::nullopt},
      {"", std::nullopt},
      {"(שלום) world", ui::TextDirection::rtl},
      {"Ωμέγα שלום", ui::TextDirection::ltr},
      {"\xef\xad\x90", ui::TextDirection::rtl},  // U+FB50, Arabic presentation form
      {"\xff\xfe abc", ui::TextDirection::ltr},  // broken bytes are skipped
  };
  for (const auto& c : cases)
    EXPECT_EQ(ownDirection(c.text), c.direction) << c.text;
}

}  // namespace
}  // namespace core
