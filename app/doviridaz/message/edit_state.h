#pragma once

#include <algorithm>
#include <string>

namespace doviridaz {

// A text field's text with its selection, in UTF-16 positions.
struct EditState {
  std::u16string text;
  int base = 0;
  int extent = 0;

  bool operator==(const EditState&) const = default;
  int start() const { return std::min(base, extent); }
  int end() const { return std::max(base, extent); }
  bool collapsed() const { return base == extent; }
  bool valid() const { return start() >= 0 && end() <= static_cast<int>(text.size()); }
};

}  // namespace doviridaz
