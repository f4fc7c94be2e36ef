#pragma once

namespace doviridaz {

// A stretch of a message text in UTF-16 positions; the end is exclusive.
struct TextRange {
  int start = 0;
  int end = 0;

  bool operator==(const TextRange&) const = default;
};

}  // namespace doviridaz
