#pragma once

#include <memory>
#include <optional>
#include <string>

#include "vendrel/src/tokens/text_style.h"

namespace vendrel {

// A face's natural ascent and descent per logical pixel of font size.
struct FaceMetrics {
  double ascent = 0;
  double descent = 0;
};

// Measures a face with the text layout engine; the engine's text layer installs the real one.
class FaceMeasurer {
 public:
  virtual ~FaceMeasurer() = default;
  virtual FaceMetrics measure(const TextStyle& style) = 0;
};

// Installs the process's measurer and forgets every measured face. None leaves line heights unset.
void setFaceMeasurer(std::shared_ptr<FaceMeasurer> measurer);
// Called when the installed fonts change: every face is measured again on next use.
void forgetFaceMetrics();

// family "|" fallbacks joined by "," "|" weight, each "null" when absent.
std::string faceKey(const TextStyle& style);

struct LineBox {
  double ascent = 0;
  double height = 0;
};

// The natural line box snapped to the device pixels of pixelRatio; none without a font size or a measurer.
std::optional<LineBox> normalLineBox(const TextStyle& style, double pixelRatio);
std::optional<double> normalLineHeight(const TextStyle& style, double pixelRatio);
// Top of a line box of lineHeight logical pixels to its baseline, leading split evenly, device-pixel snapped.
std::optional<double> leadedBaseline(const TextStyle& style, double lineHeight, double pixelRatio);

}  // namespace vendrel
