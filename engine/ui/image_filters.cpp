#include "engine/ui/image_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::ui {
namespace {

// One line of pixels at a stride (1 for rows, the row length for columns), four channels each.
struct Line {
  std::uint32_t* px;
  int count;
  int step;
  std::uint32_t& at(int i) const { return px[static_cast<long>(i) * step]; }
};

void boxBlur(const Line& line, int width, std::vector<std::uint32_t>& tmp) {
  int r = width / 2, n = line.count;
  tmp.resize(n);
  for (int i = 0; i < n; ++i) tmp[i] = line.at(i);
  auto ch = [&](int i, int shift) -> int { return (tmp[std::clamp(i, 0, n - 1)] >> shift) & 0xff; };
  int sum[4] = {0, 0, 0, 0};
  for (int i = -r; i <= r; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += ch(i, c * 8);
  for (int x = 0; x < n; ++x) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= static_cast<std::uint32_t>((sum[c] + width / 2) / width) << (c * 8);
    line.at(x) = out;
    for (int c = 0; c < 4; ++c) sum[c] += ch(x + r + 1, c * 8) - ch(x - r, c * 8);
  }
}

void kernelBlur(const Line& line, const std::vector<double>& k, std::vector<std::uint32_t>& tmp) {
  int r = static_cast<int>(k.size()) / 2, n = line.count;
  tmp.resize(n);
  for (int i = 0; i < n; ++i) tmp[i] = line.at(i);
  for (int x = 0; x < n; ++x) {
    double acc[4] = {0, 0, 0, 0};
    for (int j = -r; j <= r; ++j) {
      std::uint32_t p = tmp[std::clamp(x + j, 0, n - 1)];
      for (int c = 0; c < 4; ++c) acc[c] += k[j + r] * ((p >> (c * 8)) & 0xff);
    }
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c)
      out |= static_cast<std::uint32_t>(std::clamp(std::lround(acc[c]), 0L, 255L)) << (c * 8);
    line.at(x) = out;
  }
}

// Odd box widths whose three passes have the variance of the Gaussian.
std::vector<int> boxWidths(double sigma, int passes = 3) {
  double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) wl--;
  int wu = wl + 2;
  double mIdeal = (12 * sigma * sigma - passes * wl * wl - 4.0 * passes * wl - 3.0 * passes) / (-4.0 * wl - 4);
  int m = static_cast<int>(std::lround(mIdeal));
  std::vector<int> w;
  for (int i = 0; i < passes; ++i) w.push_back(i < m ? wl : wu);
  return w;
}

void blurAxis(std::uint32_t* data, int width, int height, int strideWords, double sigma, bool horizontal) {
  if (sigma <= 0) return;
  int lines = horizontal ? height : width;
  std::vector<std::uint32_t> tmp;
  std::vector<double> kernel;
  std::vector<int> boxes;
  if (sigma < 2) {
    int r = static_cast<int>(std::ceil(sigma * 3));
    double total = 0;
    for (int i = -r; i <= r; ++i) total += kernel.emplace_back(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (double& v : kernel) v /= total;
  } else {
    boxes = boxWidths(sigma);
  }
  for (int l = 0; l < lines; ++l) {
    Line line = horizontal ? Line{data + static_cast<long>(l) * strideWords, width, 1}
                           : Line{data + l, height, strideWords};
    if (boxes.empty())
      kernelBlur(line, kernel, tmp);
    else
      for (int w : boxes) boxBlur(line, w, tmp);
  }
}

}  // namespace

ColorMatrix identityMatrix() { return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}; }

ColorMatrix saturateMatrix(double s) {
  return {0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0, 0,
          0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s, 0, 0,
          0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s, 0, 0,
          0,                 0,                 0,                 1, 0};
}

void gaussianBlur(cairo_surface_t* image, double sigmaX, double sigmaY) {
  cairo_surface_flush(image);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
  if (!data) return;
  int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  int stride = cairo_image_surface_get_stride(image) / 4;
  blurAxis(data, w, h, stride, sigmaX, true);
  blurAxis(data, w, h, stride, sigmaY, false);
  cairo_surface_mark_dirty(image);
}

void applyColorMatrix(cairo_surface_t* image, const ColorMatrix& m) {
  cairo_surface_flush(image);
  auto* data = cairo_image_surface_get_data(image);
  if (!data) return;
  int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(y) * stride);
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = row[x];
      double a = (p >> 24) & 0xff;
      double c[4] = {0, 0, 0, a};  // straight r, g, b, a
      if (a > 0)
        for (int i = 0; i < 3; ++i) c[i] = ((p >> (16 - 8 * i)) & 0xff) * 255.0 / a;
      double o[4];
      for (int i = 0; i < 4; ++i) {
        const double* r = &m[i * 5];
        o[i] = std::clamp(r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + r[3] * c[3] + r[4], 0.0, 255.0);
      }
      double na = o[3] / 255.0;
      auto pm = [&](double v) { return static_cast<std::uint32_t>(std::lround(v * na)); };
      row[x] = (static_cast<std::uint32_t>(std::lround(o[3])) << 24) | (pm(o[0]) << 16) | (pm(o[1]) << 8) | pm(o[2]);
    }
  }
  cairo_surface_mark_dirty(image);
}

}  // namespace engine::ui
