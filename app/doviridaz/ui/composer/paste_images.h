#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/task.h"
#include "engine/ui/events.h"

namespace doviridaz {

// Ctrl+V in a composer field: a picture in the clipboard goes to the host as a file, anything else is
// pasted as text by the field. The host gives `key` to its field's key hook, which sees keys before the
// field's own paste does.
class PasteImages {
 public:
  using PictureAsk = std::function<base::Task<std::optional<std::string>>()>;
  PasteImages(PictureAsk pasteImage, std::function<void(const std::string&)> onPicture,
              std::function<void()> pasteText)
      : pasteImage_(std::move(pasteImage)),
        onPicture_(std::move(onPicture)),
        pasteText_(std::move(pasteText)) {}
  ~PasteImages() { *alive_ = false; }
  PasteImages(const PasteImages&) = delete;
  PasteImages& operator=(const PasteImages&) = delete;

  // Whether a picture may be added now; off, Ctrl+V is left to the field and the desktop is never asked.
  bool pictures = true;

  engine::ui::KeyResult key(const engine::ui::KeyEvent& event);

  // A picture whose longer side passes `maxSide` pixels is scaled down into a PNG beside it; that file's
  // path, or the original's when it is small enough or cannot be read.
  static std::string scaledAside(const std::string& path, int maxSide = kMaxSide);
  static constexpr int kMaxSide = 4096;

 private:
  PictureAsk pasteImage_;
  std::function<void(const std::string&)> onPicture_;
  std::function<void()> pasteText_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace doviridaz
