#pragma once

// The text style the messenger's screens draw their own labels in: the kit's face at a size in logical
// pixels, a weight word ("regular", "medium", "semibold", "bold") and a colour.

#include <string>

#include "engine/ui/text.h"
#include "vendrel/src/tokens/tokens.h"

namespace doviridaz {

engine::ui::TextStyle tokenText(const vendrel::Tokens& tokens, double size, const std::string& weight,
                                vendrel::Color color);

}  // namespace doviridaz
