#include "vendrel/src/components/vendrel_locale.h"

#include <cctype>

namespace vendrel {

std::string VendrelLocale::languageOf(ui::BuildContext& context) {
  auto* locale = context.dependOn<VendrelLocale>();
  return locale ? canonicalLanguage(locale->languageCode) : "en";
}

std::string canonicalLanguage(const std::string& code) {
  std::string lang = code.substr(0, code.find_first_of("-_"));
  for (char& ch : lang)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  static const std::map<std::string, std::string> kDeprecated{
      {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  auto it = kDeprecated.find(lang);
  return it == kDeprecated.end() ? lang : it->second;
}

std::string sayIn(const std::map<std::string, std::string>& table, const std::string& languageCode) {
  auto it = table.find(languageCode);
  if (it != table.end()) return it->second;
  auto en = table.find("en");
  return en == table.end() ? std::string{} : en->second;
}

}  // namespace vendrel
