#pragma once

#include <optional>
#include <string>

#include "engine/ui/text.h"
#include "vendrel/src/tokens/tokens.h"

namespace settings {

struct PageTextOptions {
  std::optional<vendrel::Color> color;
  // A token name of a line height ("vendrel-leading-sm"), or none.
  std::optional<std::string> height;
  bool mono = false;
  double tracking = 0;
  std::string weight = "regular";
  bool italic = false;
  bool tabular = false;
};

// The text style of settings pages. `size` is a size word ("sm", "md"), a CSS length ("1rem") or a number
// of logical pixels.
engine::ui::TextStyle pageText(const vendrel::Tokens& tokens, const std::string& size,
                               const PageTextOptions& options = {});
engine::ui::TextStyle pageText(const vendrel::Tokens& tokens, double size,
                               const PageTextOptions& options = {});

// The bevelled retro chrome of some looks.
bool bevel(const vendrel::Tokens& tokens);
// The pane's hue, and its wash behind icon tiles.
vendrel::Color settingsHue(const vendrel::Tokens& tokens);
vendrel::Color settingsHueWash(const vendrel::Tokens& tokens);
// A token colour by name, in the painting layer's type.
engine::ui::Color uiColor(const vendrel::Tokens& tokens, const std::string& name);

}  // namespace settings
