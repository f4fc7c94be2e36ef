#pragma once

#include <string>

namespace doviridaz {

// Looks a run may carry; nested markup ORs them.
namespace format_style {
inline constexpr int kBold = 1;
inline constexpr int kItalic = 2;
inline constexpr int kStrike = 4;
inline constexpr int kCode = 8;
inline constexpr int kCodeBlock = 16;  // always with kCode
inline constexpr int kQuote = 32;
inline constexpr int kSpoiler = 64;
inline constexpr int kLink = 128;
}  // namespace format_style

// A stretch of a message text with one formatting, in UTF-16 positions.
struct FormatRun {
  int start = 0;
  int end = 0;
  int style = 0;
  bool marker = false;  // markup that is not shown
  bool bar = false;     // the "> " of a quote line, drawn as a bar
  bool item = false;    // a list item's mark, drawn through MessageFormat::itemMark
  int spoiler = -1;     // innermost spoiler's index
  int link = -1;        // index into the links given to the parse, for a masked link's label

  bool operator==(const FormatRun&) const = default;
  // For logs and test failures.
  std::string toString() const;
};

}  // namespace doviridaz
