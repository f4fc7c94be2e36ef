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

// Sum over width pixels divided by width, by multiplying with a fixed-point reciprocal.
struct Divider {
  explicit Divider(int width) : inv((std::uint64_t{1} << 32) / width) {}
  std::uint32_t operator()(std::uint32_t sum) const { return static_cast<std::uint32_t>((sum * inv + (std::uint64_t{1} << 31)) >> 32); }
  std::uint64_t inv;
};

void boxBlur(const Line& line, int width, std::vector<std::uint32_t>& tmp) {
  int r = width / 2, n = line.count;
  // Padded copy with the edge pixels repeated, so the running sum needs no bounds checks.
  tmp.resize(n + 2 * r + 1);
  for (int i = 0; i < n + 2 * r + 1; ++i) tmp[i] = line.at(std::clamp(i - r, 0, n - 1));
  std::uint32_t sum[4] = {0, 0, 0, 0};
  for (int i = 0; i < 2 * r + 1; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += (tmp[i] >> (c * 8)) & 0xff;
  Divider div(width);
  for (int x = 0; x < n; ++x) {
    line.at(x) = div(sum[0]) | div(sum[1]) << 8 | div(sum[2]) << 16 | div(sum[3]) << 24;
    std::uint32_t in = tmp[x + 2 * r + 1], out = tmp[x];
    sum[0] += (in & 0xff) - (out & 0xff);
    sum[1] += ((in >> 8) & 0xff) - ((out >> 8) & 0xff);
    sum[2] += ((in >> 16) & 0xff) - ((out >> 16) & 0xff);
    sum[3] += (in >> 24) - (out >> 24);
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

// Vertical box blur of every column at once: running sums per column keep memory access row by row.
void boxBlurColumns(std::uint32_t* data, int width, int height, int strideWords, int boxWidth) {
  int r = boxWidth / 2;
  std::vector<std::uint32_t> copy(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    std::copy(data + static_cast<long>(y) * strideWords, data + static_cast<long>(y) * strideWords + width, copy.begin() + static_cast<long>(y) * width);
  auto row = [&](int y) { return copy.data() + static_cast<long>(std::clamp(y, 0, height - 1)) * width; };
  std::vector<std::uint32_t> sum(static_cast<size_t>(width) * 4, 0);
  Divider div(boxWidth);
  for (int i = -r; i <= r; ++i) {
    const std::uint32_t* src = row(i);
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c) sum[x * 4 + c] += (src[x] >> (c * 8)) & 0xff;
  }
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = data + static_cast<long>(y) * strideWords;
    const std::uint32_t* add = row(y + r + 1);
    const std::uint32_t* sub = row(y - r);
    for (int x = 0; x < width; ++x) {
      std::uint32_t* s = &sum[x * 4];
      out[x] = div(s[0]) | div(s[1]) << 8 | div(s[2]) << 16 | div(s[3]) << 24;
      std::uint32_t a = add[x], b = sub[x];
      s[0] += (a & 0xff) - (b & 0xff);
      s[1] += ((a >> 8) & 0xff) - ((b >> 8) & 0xff);
      s[2] += ((a >> 16) & 0xff) - ((b >> 16) & 0xff);
      s[3] += (a >> 24) - (b >> 24);
    }
  }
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
  if (!horizontal && !boxes.empty()) {
    for (int w : boxes) boxBlurColumns(data, width, height, strideWords, w);
    return;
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

// Each reduce × reduce block of the image becomes its mean in `out`; blocks cut off by the right or bottom
// edge average the pixels they have. Rows are summed as they come, so memory is read once, in order.
void averageBlocks(const std::uint32_t* in, int width, int height, int inStride, std::uint32_t* out, int outStride, int reduce) {
  const int outWidth = (width + reduce - 1) / reduce;
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(outWidth) * 4);
  for (int by = 0; by * reduce < height; ++by) {
    std::fill(sums.begin(), sums.end(), 0);
    const int rows = std::min(reduce, height - by * reduce);
    for (int r = 0; r < rows; ++r) {
      const std::uint32_t* row = in + static_cast<long>(by * reduce + r) * inStride;
      std::uint32_t* s = sums.data();
      for (int x0 = 0; x0 < width; x0 += reduce, s += 4) {
        const int x1 = std::min(x0 + reduce, width);
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t p = row[x];
          s[0] += p & 0xff;
          s[1] += (p >> 8) & 0xff;
          s[2] += (p >> 16) & 0xff;
          s[3] += p >> 24;
        }
      }
    }
    std::uint32_t* target = out + static_cast<long>(by) * outStride;
    const Divider whole(rows * reduce);
    for (int bx = 0; bx < outWidth; ++bx) {
      const int columns = std::min(reduce, width - bx * reduce);
      const Divider div = columns == reduce ? whole : Divider(rows * columns);
      const std::uint32_t* s = &sums[static_cast<std::size_t>(bx) * 4];
      target[bx] = div(s[0]) | div(s[1]) << 8 | div(s[2]) << 16 | div(s[3]) << 24;
    }
  }
}

int reductionFor(double sigma) { return sigma >= 16 ? 4 : sigma >= 8 ? 2 : 1; }

// The reduced copy of the pixels, blurred and filtered, for a reduction above 1.
cairo_surface_t* reducedBlur(const std::uint32_t* pixels, int width, int height, int stride, double sigma, const ColorMatrix* matrix,
                             int reduce) {
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (width + reduce - 1) / reduce, (height + reduce - 1) / reduce);
  cairo_surface_flush(small);
  averageBlocks(pixels, width, height, stride, reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(small)),
                cairo_image_surface_get_stride(small) / 4, reduce);
  cairo_surface_mark_dirty(small);
  gaussianBlur(small, sigma / reduce, sigma / reduce);
  if (matrix) applyColorMatrix(small, *matrix);
  return small;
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
      auto pm = [&](double v) { return static_cast<std::uint32_t>(v * na + 0.5); };
      row[x] = (static_cast<std::uint32_t>(o[3] + 0.5) << 24) | (pm(o[0]) << 16) | (pm(o[1]) << 8) | pm(o[2]);
    }
  }
  cairo_surface_mark_dirty(image);
}

void blurAndFilter(cairo_surface_t* image, double sigma, const ColorMatrix* matrix) {
  const int reduce = reductionFor(sigma);
  if (reduce == 1) {
    if (sigma > 0) gaussianBlur(image, sigma, sigma);
    if (matrix) applyColorMatrix(image, *matrix);
    return;
  }
  cairo_surface_flush(image);
  cairo_surface_t* small = reducedBlur(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)),
                                       cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
                                       cairo_image_surface_get_stride(image) / 4, sigma, matrix, reduce);
  cairo_t* cr = cairo_create(image);
  cairo_scale(cr, reduce, reduce);
  cairo_set_source_surface(cr, small, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(small);
}

ReducedBlur blurAndFilterReduced(const std::uint32_t* pixels, int width, int height, int stride, double sigma,
                                 const ColorMatrix* matrix) {
  const int reduce = reductionFor(sigma);
  if (reduce > 1) return {reducedBlur(pixels, width, height, stride, sigma, matrix, reduce), reduce};
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(image);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
  const int imageStride = cairo_image_surface_get_stride(image) / 4;
  for (int y = 0; y < height; ++y)
    std::copy(pixels + static_cast<long>(y) * stride, pixels + static_cast<long>(y) * stride + width, data + static_cast<long>(y) * imageStride);
  cairo_surface_mark_dirty(image);
  blurAndFilter(image, sigma, matrix);
  return {image, 1};
}

}  // namespace engine::ui
