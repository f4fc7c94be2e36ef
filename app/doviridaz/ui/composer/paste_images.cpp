#include "app/doviridaz/ui/composer/paste_images.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>

#include "engine/ui/focus.h"

namespace doviridaz {

using engine::ui::KeyResult;

namespace {

void answer(std::shared_ptr<bool> alive, base::Task<std::optional<std::string>> asked,
            std::function<void(const std::string&)> onPicture, std::function<void()> pasteText) {
  asked.whenDone([alive, asked, onPicture, pasteText] {
    if (!*alive) return;  // the composer closed while the desktop was answering
    std::optional<std::string> path;
    try {
      path = asked.result();
    } catch (...) {
      path.reset();  // a failed ask is no picture
    }
    if (!path) {
      if (pasteText) pasteText();
      return;
    }
    if (onPicture) onPicture(PasteImages::scaledAside(*path));
  });
}

}  // namespace

KeyResult PasteImages::key(const engine::ui::KeyEvent& event) {
  const engine::ui::Activator ctrlV{engine::ui::keys::v, engine::ui::kControl};
  if (!ctrlV.matches(event)) return KeyResult::ignored;
  if (!pictures || !pasteImage_) return KeyResult::ignored;
  answer(alive_, pasteImage_(), onPicture_, pasteText_);
  return KeyResult::handled;
}

std::string PasteImages::scaledAside(const std::string& path, int maxSide) {
  int width = 0, height = 0;
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return path;
  if (std::max(width, height) <= maxSide) return path;
  GError* error = nullptr;
  GdkPixbuf* scaled = gdk_pixbuf_new_from_file_at_scale(path.c_str(), maxSide, maxSide, TRUE, &error);
  g_clear_error(&error);
  if (!scaled) return path;
  std::filesystem::path aside(path);
  aside.replace_filename(aside.stem().string() + "-scaled.png");
  const bool saved = gdk_pixbuf_save(scaled, aside.c_str(), "png", &error, nullptr);
  g_clear_error(&error);
  g_object_unref(scaled);
  return saved ? aside.string() : path;
}

}  // namespace doviridaz
