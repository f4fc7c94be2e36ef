#pragma once

#include <map>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/element.h"

namespace vendrel {

namespace ui = engine::ui;

// The interface language of a subtree, as a language code ("de", "pt"). The app's root places it from
// the chosen language; without one the kit speaks English.
class VendrelLocale : public ui::InheritedComponent {
 public:
  VendrelLocale(std::string languageCode, ui::Child child)
      : InheritedComponent(std::move(child)), languageCode(std::move(languageCode)) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const VendrelLocale&>(old).languageCode != languageCode;
  }
  std::string languageCode;

  // The current language code of a place, deprecated codes mapped to their current forms; "en" without one.
  static std::string languageOf(ui::BuildContext& context);
};

// A language code in its current form: "iw" is "he", "in" is "id", "ji" is "yi", "jw" is "jv", "mo" is
// "ro"; a region or script after "-" or "_" is dropped; letters are lower-cased.
std::string canonicalLanguage(const std::string& code);

// The kit's own texts: the entry of the language, else the English one.
std::string sayIn(const std::map<std::string, std::string>& table, const std::string& languageCode);

}  // namespace vendrel
