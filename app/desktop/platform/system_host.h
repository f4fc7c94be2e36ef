#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "base/json.h"
#include "base/task.h"

namespace desktop {

// What the desktop host itself provides to the app: the computer's name, the clipboard picture, video
// previews and the emoji picker. A host that has no answer for one of them answers none (or does nothing),
// and the app then goes without the feature.
class SystemHost {
 public:
  virtual ~SystemHost() = default;
  virtual base::Task<std::optional<std::string>> name() = 0;
  // The path of a picture file made from the clipboard, or none.
  virtual base::Task<std::optional<std::string>> pasteImage() = 0;
  virtual base::Task<std::optional<base::Json>> videoPreview(std::int64_t id, base::Bytes bytes,
                                                             std::string ext) = 0;
  virtual base::Task<void> emoji() = 0;
};

}  // namespace desktop
