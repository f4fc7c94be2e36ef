#include "app/desktop/platform/gtk_system_host.h"

#include <gtk/gtk.h>

#include "base/private_file.h"

namespace desktop {
namespace {

struct ImageRequest {
  base::Completer<GdkPixbuf*> completer;
};

}  // namespace

GtkSystemHost::GtkSystemHost(std::filesystem::path pictureFolder)
    : pictureFolder_(std::move(pictureFolder)) {}

base::Task<std::optional<std::string>> GtkSystemHost::name() {
  co_return std::nullopt;
}

base::Task<std::optional<std::string>> GtkSystemHost::pasteImage() {
  if (!gdk_display_get_default()) co_return std::nullopt;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  auto* request = new ImageRequest;
  base::Task<GdkPixbuf*> asked = request->completer.task();
  gtk_clipboard_request_image(
      clipboard,
      [](GtkClipboard*, GdkPixbuf* picture, gpointer data) {
        auto* pending = static_cast<ImageRequest*>(data);
        pending->completer.complete(picture ? GDK_PIXBUF(g_object_ref(picture)) : nullptr);
        delete pending;
      },
      request);
  GdkPixbuf* picture = co_await asked;
  if (!picture) co_return std::nullopt;
  gchar* png = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool encoded = gdk_pixbuf_save_to_buffer(picture, &png, &size, "png", &error, nullptr);
  g_object_unref(picture);
  g_clear_error(&error);
  if (!encoded) co_return std::nullopt;
  const std::string bytes(png, size);
  g_free(png);
  try {
    base::ensurePrivateFolder(pictureFolder_);
    const auto path = pictureFolder_ / ("clipboard-" + std::to_string(++pasted_) + ".png");
    base::writePrivateFile(path, bytes);
    co_return path.string();
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<std::optional<base::Json>> GtkSystemHost::videoPreview(std::int64_t, base::Bytes, std::string) {
  co_return std::nullopt;
}

base::Task<void> GtkSystemHost::emoji() {
  co_return;
}

}  // namespace desktop
