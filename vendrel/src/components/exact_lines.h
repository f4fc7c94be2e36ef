#pragma once

#include <optional>
#include <string>

#include "engine/ui/text_components.h"
#include "vendrel/src/tokens/text_style.h"

namespace vendrel {

namespace ui = engine::ui;

// Moves the lines of a wrapped paragraph so they sit exactly one snapped line box apart: the text engine
// spaces lines by whole pixels, and without this multi-line text drifts a little on every line.
class ExactLines : public ui::RenderComponent {
 public:
  ExactLines(double lineHeight, std::optional<double> baseline, ui::Child child)
      : RenderComponent({std::move(child)}), lineHeight(lineHeight), firstLineBaseline(baseline) {}
  double lineHeight;
  // The snapped distance from the top to the first baseline; none leaves the first line where it is.
  std::optional<double> firstLineBaseline;

  // The text wrapped in exact lines, or the text alone when its style cannot be measured.
  static ui::Child of(std::shared_ptr<ui::Text> text, const TextStyle& style, double pixelRatio);

  // The text engine's own line height for a paragraph of height h, near the line box L.
  static double engineLine(double h, double L);

  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
  void paint(ui::RenderElement& self, ui::Canvas& canvas, ui::Offset origin) const override;
  double baseline(const ui::RenderElement& self) const override;
  ui::Matrix childTransform(const ui::RenderElement& self, const ui::Element& child) const override;
  std::unique_ptr<ui::RenderData> createData() const override;
};

}  // namespace vendrel
