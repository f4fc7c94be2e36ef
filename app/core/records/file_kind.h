#pragma once

#include <string>
#include <string_view>

namespace core::file_kind {

// The lower-cased text after the name's last "."; empty without a dot, or with the dot first or last.
std::string endingOf(std::string_view name);
// Whether the app draws the file as a picture, by its ending and MIME type; never SVG, HEIC or HEIF.
bool drawsAsPicture(std::string_view name, std::string_view mime = {});

}  // namespace core::file_kind
