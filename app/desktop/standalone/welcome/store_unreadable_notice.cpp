#include "app/desktop/standalone/welcome/store_unreadable_notice.h"

#include "engine/ui/layout.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"

namespace desktop {

namespace ui = engine::ui;
using vendrel::make;

std::string StoreUnreadableNotice::headline(const std::string& device) {
  return "Corvel couldn't read what it keeps on this " + device + " just now.";
}

std::string StoreUnreadableNotice::advice(const std::string& device) {
  return "Nothing was changed. Quit it and open it again; if this keeps happening, the " + device +
         " may be short of space.";
}

ui::Child StoreUnreadableNotice::build(ui::BuildContext&) const {
  // No theme stands above this notice, so its look is spelled out here.
  ui::TextStyle headStyle;
  headStyle.size = 18;
  headStyle.weight = 600;
  headStyle.color = {1, 1, 1, 1};
  ui::TextStyle adviceStyle;
  adviceStyle.size = 14;
  adviceStyle.color = {0.62, 0.62, 0.62, 1};
  auto head = make<ui::Text>(headline(device), headStyle);
  head->options.align = ui::TextAlign::center;
  head->options.direction = ui::TextDirection::ltr;
  auto line = make<ui::Text>(advice(device), adviceStyle);
  line->options.align = ui::TextAlign::center;
  line->options.direction = ui::TextDirection::ltr;
  auto column = make<ui::Column>(ui::Children{head, make<ui::SizedBox>(std::nullopt, 12.0), line});
  column->mainAxisSize = ui::MainAxisSize::min;
  column->crossAxisAlignment = ui::CrossAxisAlignment::center;
  ui::Constraints narrow;
  narrow.maxWidth = 420;
  ui::BoxDecoration black;
  black.fill = ui::Brush{ui::Color{0, 0, 0, 1}};
  return make<ui::DecoratedBox>(black,
                                make<ui::Center>(make<ui::ConstrainedBox>(
                                    narrow, make<ui::Padding>(ui::EdgeInsets::symmetric(24, 24), column))));
}

}  // namespace desktop
