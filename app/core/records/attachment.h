#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace core {

// One part of a message.
struct Attachment {
  std::int64_t id = 0;
  std::string type;  // MIME type
  std::optional<std::string> name;

  // Throws ShapeError without a numeric "id" or with a non-string "type" or "name".
  static Attachment from(const base::Json& map);
  base::Json toJson() const;

  bool isImage() const;
  bool isSticker() const;
  bool isAudio() const;
  // The file ending the media calls send with the part.
  std::string ending() const;

  bool operator==(const Attachment&) const = default;

 private:
  bool untyped() const;
};

}  // namespace core
