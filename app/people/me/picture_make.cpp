#include "app/people/me/picture_make.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/run_aside.h"

namespace me {
namespace picture {
namespace {

struct PixbufFree {
  void operator()(GdkPixbuf* p) const {
    if (p) g_object_unref(p);
  }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, PixbufFree>;

long rounded(double v) {
  return std::lround(v);
}
int clampInt(long v, int lo, int hi) {
  return static_cast<int>(std::clamp<long>(v, lo, std::max(lo, hi)));
}

struct Wanted {
  int width = 0;
  int height = 0;
  int seenWidth = 0;
  int seenHeight = 0;
  bool headerOnly = false;
};

// Decodes the first frame, scaled by the decoder to the wanted size (or only reads the size).
Pixbuf load(const base::Bytes& bytes, Wanted& wanted) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer data) {
                     auto* want = static_cast<Wanted*>(data);
                     want->seenWidth = w;
                     want->seenHeight = h;
                     if (want->headerOnly)
                       gdk_pixbuf_loader_set_size(l, 1, 1);
                     else if (want->width > 0 && want->height > 0)
                       gdk_pixbuf_loader_set_size(l, want->width, want->height);
                   }),
                   &wanted);
  const bool wrote = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  Pixbuf out;
  if (wrote && closed && !wanted.headerOnly) {
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (pixbuf) out.reset(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
  }
  g_object_unref(loader);
  return out;
}

std::optional<std::pair<int, int>> header(const base::Bytes& bytes) {
  Wanted wanted;
  wanted.headerOnly = true;
  load(bytes, wanted);
  if (wanted.seenWidth <= 0 || wanted.seenHeight <= 0) return std::nullopt;
  return std::pair(wanted.seenWidth, wanted.seenHeight);
}

Pixbuf decodeAt(const base::Bytes& bytes, int width, int height) {
  Wanted wanted;
  wanted.width = width;
  wanted.height = height;
  return load(bytes, wanted);
}

// A source rectangle drawn into a new RGBA picture of the target size.
Pixbuf draw(GdkPixbuf* source, const PixelRect& from, int width, int height) {
  Pixbuf out(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
  if (!out) return out;
  gdk_pixbuf_fill(out.get(), 0);
  const double sx = width / from.width;
  const double sy = height / from.height;
  gdk_pixbuf_scale(source, out.get(), 0, 0, width, height, -from.left * sx, -from.top * sy, sx, sy,
                   GDK_INTERP_HYPER);
  return out;
}

base::Bytes rgbaOf(GdkPixbuf* pixbuf) {
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  base::Bytes out;
  out.reserve(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    out.insert(out.end(), pixels + static_cast<std::ptrdiff_t>(y) * stride,
               pixels + static_cast<std::ptrdiff_t>(y) * stride + w * 4);
  return out;
}

std::optional<base::Bytes> encode(GdkPixbuf* pixbuf, const char* type, std::optional<int> quality) {
  Pixbuf flat;
  GdkPixbuf* source = pixbuf;
  if (std::string(type) == "jpeg") {
    // JPEG holds no alpha: the picture goes over white.
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    flat.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
    gdk_pixbuf_fill(flat.get(), 0xffffffff);
    gdk_pixbuf_composite(pixbuf, flat.get(), 0, 0, w, h, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255);
    source = flat.get();
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  const std::string q = quality ? std::to_string(*quality) : std::string();
  const gboolean saved = quality ? gdk_pixbuf_save_to_buffer(source, &buffer, &size, type, nullptr, "quality",
                                                             q.c_str(), nullptr)
                                 : gdk_pixbuf_save_to_buffer(source, &buffer, &size, type, nullptr, nullptr);
  if (!saved) return std::nullopt;
  base::Bytes out(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return out;
}

std::optional<std::string> jpegText(GdkPixbuf* pixbuf, int quality) {
  const auto bytes = encode(pixbuf, "jpeg", quality);
  if (!bytes) return std::nullopt;
  return base::toBase64(*bytes);
}

// A square cut for profile pictures.
std::optional<std::string> square(const base::Bytes& bytes, const std::optional<CropArea>& crop,
                                  std::size_t cap, const std::vector<int>& qualities,
                                  const std::vector<int>& widths, bool larger) {
  const auto size = header(bytes);
  if (!size) return std::nullopt;
  const double width = size->first, height = size->second;
  const double side = std::min(width, height);
  double share = crop ? std::min(crop->width * width, crop->height * height) / side : 1.0;
  share = std::clamp(share, 0.02, 1.0);
  const double scale = side * share > 2.0 * widths.front() ? 2.0 * widths.front() / (side * share) : 1.0;
  Pixbuf decoded = decodeAt(bytes, clampInt(rounded(width * scale), 1, static_cast<int>(width)),
                            clampInt(rounded(height * scale), 1, static_cast<int>(height)));
  if (!decoded) return std::nullopt;
  const double dw = gdk_pixbuf_get_width(decoded.get()), dh = gdk_pixbuf_get_height(decoded.get());
  const double shorter = std::min(dw, dh);
  PixelRect area;
  if (!crop) {
    area = {(dw - shorter) / 2, (dh - shorter) / 2, shorter, shorter};
  } else {
    const double s = std::clamp(std::min(crop->width * dw, crop->height * dh), 1.0, shorter);
    area = {std::clamp(crop->left * dw, 0.0, dw - s), std::clamp(crop->top * dh, 0.0, dh - s), s, s};
  }
  for (const int w : widths) {
    if (!larger && w > area.width + 0.5) continue;
    Pixbuf drawn = draw(decoded.get(), area, w, w);
    if (!drawn) continue;
    for (const int q : qualities) {
      const auto text = jpegText(drawn.get(), q);
      if (text && text->size() <= cap) return text;
    }
  }
  return std::nullopt;
}

// Decoded no larger than needed for `maxWidth` across the kept area.
Pixbuf decodedFor(const base::Bytes& bytes, const CropArea& crop, double aspect, double maxWidth) {
  const auto size = header(bytes);
  if (!size) return nullptr;
  const double width = size->first, height = size->second;
  const PixelRect area = kept(crop, width, height, aspect);
  const double scale = area.width > maxWidth ? maxWidth / area.width : 1.0;
  return decodeAt(bytes, clampInt(rounded(width * scale), 1, size->first),
                  clampInt(rounded(height * scale), 1, size->second));
}

}  // namespace

PixelRect kept(const CropArea& crop, double width, double height, double aspect) {
  const double left = std::max(0.0, crop.left * width), top = std::max(0.0, crop.top * height);
  const double right = std::min(width, (crop.left + crop.width) * width);
  const double bottom = std::min(height, (crop.top + crop.height) * height);
  const double w = right - left, h = bottom - top;
  if (w < 1 || h < 1) return {};
  const double keptWidth = w / h > aspect ? h * aspect : w;
  const double keptHeight = keptWidth / aspect;
  return {left + (w - keptWidth) / 2, top + (h - keptHeight) / 2, keptWidth, keptHeight};
}

bool seeThrough(const base::Bytes& rgba, int width, int height, bool round) {
  const bool usable =
      round && width > 0 && height > 0 && rgba.size() >= static_cast<std::size_t>(width) * height * 4;
  if (!usable) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
      if (rgba[i] < 250) return true;
    return false;
  }
  const double radius = 0.97 * std::min(width, height) / 2.0;
  const double cx = width / 2.0, cy = height / 2.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy > radius * radius) continue;
      if (rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] < 250) return true;
    }
  return false;
}

std::optional<std::pair<int, int>> sizeOf(const base::Bytes& bytes) {
  return header(bytes);
}

std::optional<ProfilePicture> profile(const base::Bytes& bytes, const std::optional<CropArea>& crop) {
  ProfilePicture out;
  const auto sharp = square(bytes, crop, 40'000, {84, 74, 64}, {256, 224, 192, 160, 128}, true);
  if (!sharp) return std::nullopt;
  out.sharp = *sharp;
  out.small = square(bytes, crop, 14'000, {72, 60}, {128, 112, 96, 80, 64}, true).value_or("");
  out.full = square(bytes, crop, 280'000, {90, 82}, {640, 512, 384}, false).value_or("");
  return out;
}

std::optional<std::string> banner(const base::Bytes& bytes, const CropArea& crop) {
  const auto size = header(bytes);
  if (!size) return std::nullopt;
  const double width = size->first, height = size->second;
  const double cropWidth = std::clamp(width * crop.width, 1.0, width);
  const double scale = cropWidth > 960 ? 960 / cropWidth : 1.0;
  Pixbuf decoded = decodeAt(bytes, clampInt(rounded(width * scale), 1, size->first),
                            clampInt(rounded(height * scale), 1, size->second));
  if (!decoded) return std::nullopt;
  const PixelRect area =
      kept(crop, gdk_pixbuf_get_width(decoded.get()), gdk_pixbuf_get_height(decoded.get()), 3.0);
  if (area.empty()) return std::nullopt;
  for (const int w : {480, 420, 360, 300, 240, 192}) {
    Pixbuf drawn = draw(decoded.get(), area, w, static_cast<int>(rounded(w / 3.0)));
    if (!drawn) continue;
    for (const int q : {80, 68, 56}) {
      const auto text = jpegText(drawn.get(), q);
      if (text && text->size() <= ProfilePictures::kMostBanner) return text;
    }
  }
  return std::nullopt;
}

std::optional<std::string> standIn(const base::Bytes& bytes, const CropArea& crop, std::size_t cap,
                                   const std::vector<int>& widths, double aspect, bool round) {
  if (widths.empty() || aspect <= 0) return std::nullopt;
  const int first = widths.front();
  Pixbuf decoded = decodedFor(bytes, crop, aspect, 2.0 * first);
  if (!decoded) return std::nullopt;
  const PixelRect area =
      kept(crop, gdk_pixbuf_get_width(decoded.get()), gdk_pixbuf_get_height(decoded.get()), aspect);
  if (area.empty()) return std::nullopt;
  const int w = clampInt(rounded(area.width), 1, first);
  std::vector<int> candidates;
  if (w < first) candidates.push_back(w);
  for (const int width : widths)
    if (width < w || (width == first && w == first)) candidates.push_back(width);
  for (const int width : candidates) {
    const int height = clampInt(rounded(width / aspect), 1, width);
    Pixbuf drawn = draw(decoded.get(), area, width, height);
    if (!drawn) continue;
    if (seeThrough(rgbaOf(drawn.get()), width, height, round)) {
      const auto png = encode(drawn.get(), "png", std::nullopt);
      if (png && base::toBase64(*png).size() <= cap) return base::toBase64(*png);
      continue;
    }
    for (const int q : {84, 74, 64, 54}) {
      const auto text = jpegText(drawn.get(), q);
      if (text && text->size() <= cap) return text;
    }
  }
  return std::nullopt;
}

std::optional<CutPicture> cut(const base::Bytes& bytes, const CropArea& crop, int width, double aspect) {
  if (width < 1 || aspect <= 0) return std::nullopt;
  Pixbuf decoded = decodedFor(bytes, crop, aspect, width);
  if (!decoded) return std::nullopt;
  const PixelRect area =
      kept(crop, gdk_pixbuf_get_width(decoded.get()), gdk_pixbuf_get_height(decoded.get()), aspect);
  if (area.empty()) return std::nullopt;
  const int outWidth = clampInt(rounded(area.width), 1, width);
  const int outHeight = clampInt(rounded(outWidth / aspect), 1, outWidth);
  Pixbuf drawn = draw(decoded.get(), area, outWidth, outHeight);
  if (!drawn) return std::nullopt;
  if (seeThrough(rgbaOf(drawn.get()))) {
    auto png = encode(drawn.get(), "png", std::nullopt);
    if (!png) return std::nullopt;
    return CutPicture{std::move(*png), "png"};
  }
  auto jpeg = encode(drawn.get(), "jpeg", 90);
  if (!jpeg) return std::nullopt;
  return CutPicture{std::move(*jpeg), "jpg"};
}

}  // namespace picture

namespace {

// Runs picture work aside; any failure gives nothing.
template <typename T, typename F>
base::Task<std::optional<T>> aside(F work) {
  try {
    base::Task<std::optional<T>> running = base::runAside([work = std::move(work)]() -> std::optional<T> {
      try {
        return work();
      } catch (...) {
        return std::nullopt;
      }
    });
    co_return co_await running;
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

base::Task<std::optional<std::pair<int, int>>> pictureSizeOf(base::Bytes bytes) {
  return aside<std::pair<int, int>>([bytes = std::move(bytes)] { return picture::sizeOf(bytes); });
}

base::Task<std::optional<ProfilePicture>> profilePictureOf(base::Bytes bytes, std::optional<CropArea> crop) {
  return aside<ProfilePicture>([bytes = std::move(bytes), crop] { return picture::profile(bytes, crop); });
}

base::Task<std::optional<std::string>> bannerPictureOf(base::Bytes bytes, CropArea crop) {
  return aside<std::string>([bytes = std::move(bytes), crop] { return picture::banner(bytes, crop); });
}

base::Task<std::optional<std::string>> pictureStandIn(base::Bytes bytes, CropArea crop, std::size_t cap,
                                                      std::vector<int> widths, double aspect, bool round) {
  return aside<std::string>([bytes = std::move(bytes), crop, cap, widths = std::move(widths), aspect, round] {
    return picture::standIn(bytes, crop, cap, widths, aspect, round);
  });
}

base::Task<std::optional<CutPicture>> cutPictureOf(base::Bytes bytes, CropArea crop, int width,
                                                   double aspect) {
  return aside<CutPicture>(
      [bytes = std::move(bytes), crop, width, aspect] { return picture::cut(bytes, crop, width, aspect); });
}

}  // namespace me
