#pragma once

#include <filesystem>

#include "app/desktop/platform/system_host.h"

namespace desktop {

// The desktop host over GTK. The clipboard picture is saved as an owner-only PNG in `pictureFolder`.
// GLib knows only the machine's host name, which MacPlatform shapes for people itself, so `name` has no
// answer of its own; nor do video previews and the emoji picker, which this host does not provide.
class GtkSystemHost : public SystemHost {
 public:
  explicit GtkSystemHost(std::filesystem::path pictureFolder);

  base::Task<std::optional<std::string>> name() override;
  base::Task<std::optional<std::string>> pasteImage() override;
  base::Task<std::optional<base::Json>> videoPreview(std::int64_t id, base::Bytes bytes,
                                                     std::string ext) override;
  base::Task<void> emoji() override;

 private:
  std::filesystem::path pictureFolder_;
  int pasted_ = 0;
};

}  // namespace desktop
