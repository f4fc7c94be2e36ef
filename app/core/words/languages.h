#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// An interface language: its code and its name in its own language.
struct Language {
  std::string code;
  std::string name;
};

// The app's interface languages, English first.
const std::vector<Language>& languages();
bool isLanguage(std::string_view code);

// Whether a language is written right to left, as the locale data says.
bool isRightToLeft(std::string_view code);

}  // namespace core
