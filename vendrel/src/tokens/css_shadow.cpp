#include "vendrel/src/tokens/css_shadow.h"

#include <cmath>

namespace vendrel {

double CssShadow::blurRadiusOf(double cssBlur) {
  double sigma = cssBlur / 2;
  if (sigma > 0.5 || std::isnan(sigma)) return (sigma - 0.5) / 0.57735;
  return 0;
}

BoxShadow CssShadow::toBoxShadow() const { return {dx, dy, blurRadiusOf(blur), spread, color}; }

std::vector<BoxShadow> outerShadows(const std::vector<CssShadow>& layers) {
  std::vector<BoxShadow> out;
  for (const CssShadow& layer : layers) {
    if (!layer.inset) out.push_back(layer.toBoxShadow());
  }
  return out;
}

}  // namespace vendrel
