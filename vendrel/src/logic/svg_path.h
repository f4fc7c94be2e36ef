#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vendrel/src/logic/vector_path.h"

namespace vendrel {

// Path data that cannot be read; message() is the sentence without the error's type.
class PathFormatError : public std::runtime_error {
 public:
  explicit PathFormatError(std::string message)
      : std::runtime_error("FormatException: " + message), message_(std::move(message)) {}
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// Path data also comes from plugins; longer texts are refused outright.
inline constexpr std::size_t kMaxPathDataLength = 256 * 1024;

// Reads SVG 1.1 path data (all commands, absolute and relative). Positions in messages count UTF-16 units.
VectorPath parseSvgPath(std::string_view data);

// The parsed path of a text, parsed once and kept in a process-wide cache of at most 4096 texts (the 1024
// oldest are dropped when it is full). UI thread only. A parse failure is not cached.
std::shared_ptr<const VectorPath> svgPath(std::string_view data);
std::size_t svgPathCacheSize();

}  // namespace vendrel
