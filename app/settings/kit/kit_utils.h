#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace settings {

// A byte count as words: "1 KB", "1.6 MB", "123 GB".
std::string meterBytes(std::int64_t count);

// The decoded bytes of a base64 picture text, through a cache of the 96 most recently used pictures; none
// when the text is not base64.
std::shared_ptr<const std::vector<std::uint8_t>> pictureBytes(const std::string& text);
std::size_t pictureCacheSize();

// The pixel width to decode a picture shown `width` logical pixels wide: twice its device pixels, within
// 1..4096. Without a known pixel ratio, 2 is assumed.
int faceDecodeWidth(std::optional<double> devicePixelRatio, double width);

// The words of a text as settings search compares them: folded, split at everything that is neither a
// letter nor a digit.
std::vector<std::string> settingsWords(const std::string& text);
// Every query word begins some word of the text; a query without words matches nothing.
bool settingsMatch(const std::string& query, const std::string& text);

}  // namespace settings
