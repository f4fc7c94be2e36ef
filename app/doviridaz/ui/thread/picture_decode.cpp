#include "app/doviridaz/ui/thread/picture_decode.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/run_aside.h"

namespace doviridaz {

namespace {

// Chooses the decoded size once the loader knows the picture's own size, and remembers that size.
struct Sizing {
  std::function<std::pair<int, int>(int width, int height)> target;
  int width = 0, height = 0;
};

void sizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* sizing = static_cast<Sizing*>(data);
  sizing->width = width;
  sizing->height = height;
  if (width <= 0 || height <= 0) return;
  auto [w, h] = sizing->target(width, height);
  if (w < width || h < height) gdk_pixbuf_loader_set_size(loader, w, h);
}

// A pixbuf's pixels as premultiplied ARGB, which cairo draws; built without GDK so it may run off the main
// thread.
cairo_surface_t* surfaceOf(GdkPixbuf* pixbuf) {
  int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  cairo_surface_flush(out);
  unsigned char* dst = cairo_image_surface_get_data(out);
  int dstride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    const guchar* s = src + static_cast<std::ptrdiff_t>(y) * stride;
    auto* d = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstride);
    for (int x = 0; x < w; ++x, s += channels) {
      std::uint32_t a = alpha ? s[3] : 255;
      std::uint32_t r = s[0] * a / 255, g = s[1] * a / 255, b = s[2] * a / 255;
      d[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(out);
  return out;
}

std::optional<DecodedPicture> decodeWith(const base::Bytes& bytes, Sizing sizing) {
  if (bytes.empty()) return std::nullopt;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(sizePrepared), &sizing);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) &&
            gdk_pixbuf_loader_close(loader, &error);
  if (!ok) {
    if (error) g_error_free(error);
    gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return std::nullopt;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  cairo_surface_t* surface = pixbuf ? surfaceOf(pixbuf) : nullptr;
  g_object_unref(loader);
  if (!surface) return std::nullopt;
  return DecodedPicture{Surface(surface, cairo_surface_destroy), sizing.width, sizing.height};
}

}  // namespace

std::optional<Surface> decodeNow(const base::Bytes& bytes, int widthPx) {
  int most = std::max(1, widthPx);
  auto fitWidth = [most](int width, int height) {
    if (width <= most) return std::pair{width, height};
    return std::pair{most, std::max(1, static_cast<int>(static_cast<double>(height) * most / width))};
  };
  auto decoded = decodeWith(bytes, Sizing{fitWidth});
  if (!decoded) return std::nullopt;
  return decoded->surface;
}

std::pair<int, int> fittedDecodeSize(int width, int height, int boxWidth, int boxHeight) {
  if (width <= 0 || height <= 0) return {0, 0};
  double scale = std::min({1.0, static_cast<double>(std::max(1, boxWidth)) / width,
                           static_cast<double>(std::max(1, boxHeight)) / height,
                           std::sqrt(static_cast<double>(kMostDecodedPixels) / width / height)});
  if (scale >= 1.0) return {width, height};
  return {std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale))};
}

std::optional<DecodedPicture> decodeFittedNow(const base::Bytes& bytes, int boxWidth, int boxHeight) {
  return decodeWith(bytes, Sizing{[boxWidth, boxHeight](int width, int height) {
                      return fittedDecodeSize(width, height, boxWidth, boxHeight);
                    }});
}

base::Task<std::optional<DecodedPicture>> decodeFittedAside(base::Bytes bytes, int boxWidth, int boxHeight) {
  return base::runAside([bytes = std::move(bytes), boxWidth, boxHeight] {
    return decodeFittedNow(bytes, boxWidth, boxHeight);
  });
}

base::Task<std::optional<Surface>> decodeAside(base::Bytes bytes, int widthPx) {
  return base::runAside([bytes = std::move(bytes), widthPx] { return decodeNow(bytes, widthPx); });
}

}  // namespace doviridaz
