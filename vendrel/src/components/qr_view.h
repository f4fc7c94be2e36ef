#pragma once

#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace vendrel {

namespace ui = engine::ui;

// A text drawn as a QR code in a square of `side`, clipped to `radius`, with four modules of quiet zone
// on every side. Modules go in the ink and the paper of the place (or the colours given), the darker of
// the two for the dark modules so a dark look still gives a code cameras read. Screen readers hear
// `label` as one image; a text too long for any QR code leaves the square blank.
class QrView : public ui::StatelessComponent {
 public:
  QrView(std::string text, double side, double radius, std::string label)
      : text(std::move(text)), side(side), radius(radius), label(std::move(label)) {}
  ui::Child build(ui::BuildContext& context) const override;

  std::string text;
  double side;
  double radius;
  std::string label;
  std::optional<ui::Color> ink, paper;
};

}  // namespace vendrel
