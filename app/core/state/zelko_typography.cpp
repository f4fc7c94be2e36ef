#include "app/core/state/zelko_typography.h"

#include <map>

namespace core {
namespace {

constexpr std::string_view kAppFonts[] = {"Inter Variable", "JetBrains Mono Variable", "Arimo",
                                          "Atkinson Hyperlegible Next Variable"};

EmojiFontLookup& lookup() {
  static EmojiFontLookup fn;
  return fn;
}

std::shared_ptr<const vendrel::VendrelTypography> typography(std::string_view choice) {
  auto made = std::make_shared<vendrel::VendrelTypography>();
  made->features = {{"cv11", 1}, {"ss01", 1}};
  const std::optional<std::string> emojiFamily = lookup() ? lookup()(choice) : std::nullopt;
  if (emojiFamily) {
    for (std::string_view font : kAppFonts)
      made->fallbacks[std::string(font)] = {*emojiFamily};
  }
  return made;
}

}  // namespace

std::shared_ptr<const vendrel::VendrelTypography> zelkoTypography(std::string_view choice) {
  static std::map<std::string, std::shared_ptr<const vendrel::VendrelTypography>, std::less<>> typographies;
  if (auto it = typographies.find(choice); it != typographies.end()) return it->second;
  auto made = typography(choice);
  typographies.emplace(std::string(choice), made);
  return made;
}

void setEmojiFontLookup(EmojiFontLookup fn) {
  lookup() = std::move(fn);
}

}  // namespace core
