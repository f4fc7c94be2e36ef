#pragma once

#include <string>

namespace settings {

// Interface texts are kept in English and looked up in the interface language when shown. No translations
// ship yet, so every lookup gives the English text back.
inline std::string tr(const std::string& english) {
  return english;
}

// A summary's translation: the whole text, or each part between " · " on its own.
std::string translatedParts(const std::string& text);

}  // namespace settings
