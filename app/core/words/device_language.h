#pragma once

#include <string>
#include <string_view>

namespace core {

// The language of a platform locale name ("in_ID.UTF-8", "pt_BR", "C"), lower case, with deprecated codes
// replaced by their preferred ones ("in" is "id", "iw" is "he"); empty when it names no language.
std::string languageOfLocale(std::string_view localeName);

// The language of the platform's current locale for messages (LC_ALL, then LC_MESSAGES, then LANG).
std::string deviceLanguage();

}  // namespace core
