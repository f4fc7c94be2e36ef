#pragma once

#include <string>
#include <vector>

namespace doviridaz {

// One row of the emoji table.
struct EmojiEntry {
  std::u16string emoji;
  int group = 0;  // the picker's tab; 2 (components) and unknown groups are found by search only
  std::u16string name;
  std::vector<std::u16string> keywords;    // underscores already turned into spaces
  std::vector<std::u16string> tones;       // tones 1 to 5 when exactly five
  std::vector<std::u16string> shortcodes;  // without colons

  bool operator==(const EmojiEntry&) const = default;
};

}  // namespace doviridaz
