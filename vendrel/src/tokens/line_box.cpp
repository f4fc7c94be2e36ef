#include "vendrel/src/tokens/line_box.h"

#include <cmath>
#include <unordered_map>

namespace vendrel {
namespace {

struct FaceCache {
  std::shared_ptr<FaceMeasurer> measurer;
  std::unordered_map<std::string, FaceMetrics> faces;
};

FaceCache& cache() {
  static FaceCache instance;
  return instance;
}

std::optional<FaceMetrics> metricsOf(const TextStyle& style) {
  FaceCache& c = cache();
  if (!c.measurer) return std::nullopt;
  std::string key = faceKey(style);
  auto it = c.faces.find(key);
  if (it != c.faces.end()) return it->second;
  FaceMetrics metrics = c.measurer->measure(style);
  c.faces.emplace(std::move(key), metrics);
  return metrics;
}

}  // namespace

void setFaceMeasurer(std::shared_ptr<FaceMeasurer> measurer) {
  cache().measurer = std::move(measurer);
  cache().faces.clear();
}

void forgetFaceMetrics() { cache().faces.clear(); }

std::string faceKey(const TextStyle& style) {
  std::string key = style.family ? *style.family : "null";
  key += '|';
  if (style.fallbacks) {
    for (std::size_t i = 0; i < style.fallbacks->size(); ++i) {
      if (i > 0) key += ',';
      key += (*style.fallbacks)[i];
    }
  } else {
    key += "null";
  }
  key += '|';
  key += std::to_string(style.weight);
  return key;
}

std::optional<LineBox> normalLineBox(const TextStyle& style, double r) {
  if (!style.fontSize) return std::nullopt;
  auto metrics = metricsOf(style);
  if (!metrics) return std::nullopt;
  if (!(r > 0)) r = 1;
  double s = *style.fontSize;
  double a = std::round(metrics->ascent * s * r);
  double exactDescent = metrics->descent * s * r;
  double d = std::round(exactDescent);
  if (r != 1 && d < exactDescent - 1e-4) {
    // The descent was rounded down: keep the device-pixel height and move the baseline up one pixel.
    d += 1;
    a -= 1;
  }
  return LineBox{a / r, (a + d) / r};
}

std::optional<double> normalLineHeight(const TextStyle& style, double pixelRatio) {
  auto box = normalLineBox(style, pixelRatio);
  if (!box) return std::nullopt;
  return box->height;
}

std::optional<double> leadedBaseline(const TextStyle& style, double lineHeight, double r) {
  if (!(r > 0)) r = 1;
  auto box = normalLineBox(style, r);
  if (!box) return std::nullopt;
  double snapped = std::round(lineHeight * r * 64) / 64;
  return (box->ascent * r + std::floor((snapped - box->height * r) / 2)) / r;
}

}  // namespace vendrel
