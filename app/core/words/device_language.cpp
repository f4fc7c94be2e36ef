#include "app/core/words/device_language.h"

#include <unicode/locid.h>

#include <cstdlib>

#include "base/text.h"

namespace core {

std::string languageOfLocale(std::string_view localeName) {
  // POSIX names carry a codeset and a modifier that are no part of the language.
  std::string name(localeName.substr(0, localeName.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  const icu::Locale locale = icu::Locale::createCanonical(name.c_str());
  if (locale.isBogus()) return {};
  return base::asciiLower(locale.getLanguage());
}

std::string deviceLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return languageOfLocale(value);
  }
  return {};
}

}  // namespace core
