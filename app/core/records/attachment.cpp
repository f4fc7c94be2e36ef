#include "app/core/records/attachment.h"

#include <array>
#include <string_view>

#include "app/core/records/file_kind.h"
#include "app/core/records/read_rules.h"
#include "base/text.h"

namespace core {
namespace {

bool shortEnding(std::string_view candidate) {
  if (candidate.size() < 2 || candidate.size() > 4) return false;
  for (char c : candidate)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

Attachment Attachment::from(const base::Json& map) {
  Attachment a;
  a.id = requiredWhole(map, "id");
  a.type = stringOr(map, "type");
  a.name = optionalString(map, "name");
  return a;
}

base::Json Attachment::toJson() const {
  base::Json j = {{"id", id}, {"type", type}};
  if (name) j["name"] = *name;
  return j;
}

bool Attachment::untyped() const {
  return type.empty() || type.ends_with("/octet-stream");
}

bool Attachment::isImage() const {
  if (type.starts_with("image/")) return true;
  return untyped() && file_kind::drawsAsPicture(name.value_or(""));
}

bool Attachment::isSticker() const {
  if (!isImage()) return false;
  const std::string full = name.value_or("");
  const auto slash = full.rfind('/');
  const std::string_view last =
      slash == std::string::npos ? std::string_view(full) : std::string_view(full).substr(slash + 1);
  return last.starts_with("zelko-sticker");
}

bool Attachment::isAudio() const {
  if (type.starts_with("audio/") || type == "application/ogg" || type == "application/x-ogg") return true;
  if (!untyped()) return false;
  static constexpr std::array<std::string_view, 8> kAudio = {"ogg", "oga", "opus", "mp3",
                                                             "m4a", "aac", "wav",  "flac"};
  const std::string ending = file_kind::endingOf(name.value_or(""));
  for (auto e : kAudio)
    if (ending == e) return true;
  return false;
}

std::string Attachment::ending() const {
  const std::string full = name.value_or("");
  const auto dot = full.rfind('.');
  const std::string candidate =
      dot == std::string::npos ? std::string() : base::asciiLower(full.substr(dot + 1));
  if (shortEnding(candidate)) return candidate;
  if (type == "video/3gpp" || type == "audio/3gpp") return "3gp";
  if (type == "video/quicktime") return "mov";
  if (type == "video/webm") return "webm";
  if (type == "audio/amr") return "amr";
  if (type.starts_with("audio/")) return "m4a";
  return "mp4";
}

}  // namespace core
