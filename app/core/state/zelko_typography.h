#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vendrel/src/tokens/text_style.h"

namespace core {

// The typography of an emoji-set choice (the setting "emoji"): the app's font features, and the set's
// own emoji font as the fallback of each app font. Made once per choice and then shared.
std::shared_ptr<const vendrel::VendrelTypography> zelkoTypography(std::string_view choice);

// The font family of an emoji set, from the emoji sets once they exist; until then no set brings a font
// of its own and text falls back to the system's emoji.
using EmojiFontLookup = std::function<std::optional<std::string>(std::string_view choice)>;
void setEmojiFontLookup(EmojiFontLookup lookup);

}  // namespace core
