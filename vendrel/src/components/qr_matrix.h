#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vendrel {

// The modules of a QR code: `side` rows of `side` modules, true where a module is dark. Quiet zone not
// included.
struct QrMatrix {
  int side = 0;
  std::vector<bool> dark;

  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y) * side + x]; }
  // Bytes in byte mode, medium error correction, the smallest version that holds them; none when they do
  // not fit in any version (or are empty).
  static std::optional<QrMatrix> encode(std::string_view bytes);
  bool operator==(const QrMatrix&) const = default;
};

}  // namespace vendrel
