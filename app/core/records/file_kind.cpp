#include "app/core/records/file_kind.h"

#include <array>

#include "base/text.h"

namespace core::file_kind {

std::string endingOf(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
  return base::asciiLower(name.substr(dot + 1));
}

bool drawsAsPicture(std::string_view name, std::string_view mime) {
  static constexpr std::array<std::string_view, 3> kNotDrawn = {"svg", "heic", "heif"};
  static constexpr std::array<std::string_view, 7> kDrawn = {"png",  "jpg", "jpeg", "gif",
                                                             "webp", "bmp", "ico"};
  const std::string ending = endingOf(name);
  const std::string type = base::asciiLower(mime);
  for (auto e : kNotDrawn)
    if (ending == e || type.find(e) != std::string::npos) return false;
  for (auto e : kDrawn)
    if (ending == e) return true;
  return type.starts_with("image/");
}

}  // namespace core::file_kind
