#include "app/core/words/device_language.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(DeviceLanguageTest, LocaleNamesGiveTheirPreferredLanguageCode) {
  struct Case {
    const char* locale;
    const char* language;
  } cases[] = {
      {"in_ID.UTF-8", "id"}, {"iw_IL", "he"},    {"ji", "yi"},         {"pt_BR.UTF-8@euro", "pt"},
      {"de", "de"},          {"C", ""},          {"POSIX", ""},        {"", ""},
      {"C.UTF-8", ""},       {"sr@latin", "sr"}, {"zh_Hant_TW", "zh"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(languageOfLocale(c.locale), c.language) << '"' << c.locale << '"';
}

}  // namespace
}  // namespace core
