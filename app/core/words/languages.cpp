#include "app/core/words/languages.h"

#include <unicode/locid.h>

#include <algorithm>
#include <string>

namespace core {

const std::vector<Language>& languages() {
  static const std::vector<Language> list = {
      {"en", "English"},
      {"ar", "العربية"},
      {"bn", "বাংলা"},
      {"de", "Deutsch"},
      {"el", "Ελληνικά"},
      {"es", "Español"},
      {"fa", "فارسی"},
      {"fr", "Français"},
      {"he", "עברית"},
      {"hi", "हिन्दी"},
      {"id", "Bahasa Indonesia"},
      {"it", "Italiano"},
      {"ja", "日本語"},
      {"ko", "한국어"},
      {"mr", "मराठी"},
      {"nl", "Nederlands"},
      {"pl", "Polski"},
      {"pt", "Português"},
      {"ru", "Русский"},
      {"sw", "Kiswahili"},
      {"ta", "தமிழ்"},
      {"te", "తెలుగు"},
      {"th", "ไทย"},
      {"tr", "Türkçe"},
      {"uk", "Українська"},
      {"ur", "اردو"},
      {"vi", "Tiếng Việt"},
      {"zh", "简体中文"},
  };
  return list;
}

bool isLanguage(std::string_view code) {
  const auto& list = languages();
  return std::any_of(list.begin(), list.end(), [&](const Language& l) { return l.code == code; });
}

bool isRightToLeft(std::string_view code) {
  if (code.empty()) return false;
  const icu::Locale locale(std::string(code).c_str());
  return !locale.isBogus() && locale.isRightToLeft();
}

}  // namespace core
