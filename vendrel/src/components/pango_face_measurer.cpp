#include "vendrel/src/components/pango_face_measurer.h"

#include <memory>

#include "engine/ui/text.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/tokens/line_box.h"

namespace vendrel {
namespace {

class PangoFaceMeasurer : public FaceMeasurer {
 public:
  FaceMetrics measure(const TextStyle& style) override {
    // One large letter with the font's own line metrics: the ratios hold for every size.
    TextStyle probe = style;
    probe.fontSize = 1000;
    probe.height.reset();
    probe.letterSpacing = 0;
    ui::TextStyle uiStyle = toUi(probe);
    uiStyle.height.reset();
    ui::Paragraph::Options options;
    options.direction = ui::TextDirection::ltr;
    ui::Paragraph paragraph("x", uiStyle, options);
    paragraph.layout(ui::kInfinity);
    if (paragraph.lineCount() == 0) return {};
    ui::LineMetrics line = paragraph.line(0);
    return {line.ascent / 1000, line.descent / 1000};
  }
};

}  // namespace

void installPangoFaceMeasurer() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  setFaceMeasurer(std::make_shared<PangoFaceMeasurer>());
  ui::Fonts::addChangeListener([] { forgetFaceMetrics(); });
}

}  // namespace vendrel
