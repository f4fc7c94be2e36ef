#include "app/core/shell/drawer_head.h"

#include "app/core/shell/icon_tap.h"
#include "app/core/shell/nav_rail.h"
#include "app/core/shell/shell_ink.h"
#include "engine/ui/layout.h"
#include "engine/ui/navigator.h"
#include "engine/ui/text_components.h"

namespace core {

namespace ui = engine::ui;

ui::Child DrawerHead::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  ui::Children lines;
  auto heading = std::make_shared<ui::Text>(title, ink.text("lg", ink.ink, "bold"));
  heading->options.maxLines = 1;
  heading->options.ellipsis = true;
  lines.push_back(heading);
  if (subtitle) {
    auto second = std::make_shared<ui::Text>(*subtitle, ink.text("sm", ink.ink3));
    second->options.maxLines = 1;
    second->options.ellipsis = true;
    lines.push_back(second);
  }
  if (note) lines.push_back(std::make_shared<ui::Text>(*note, ink.text("sm", ink.ink3)));
  auto texts = std::make_shared<ui::Column>(lines);
  texts->crossAxisAlignment = ui::CrossAxisAlignment::start;
  texts->mainAxisSize = ui::MainAxisSize::min;
  ui::Children row;
  if (face) {
    row.push_back(face);
    row.push_back(std::make_shared<ui::SizedBox>(ink.space(3), std::nullopt));
  }
  row.push_back(std::make_shared<ui::Expanded>(texts));
  std::function<void()> close = onClose;
  if (!close) {
    ui::Element* here = &context;
    close = [here] {
      if (auto* navigator = ui::Navigator::maybeOf(*here)) navigator->maybePop();
    };
  }
  row.push_back(ui::keyed(closeKey, std::make_shared<IconTap>("x", "Close", close, 18)));
  return std::make_shared<ui::Padding>(ui::EdgeInsets{NavPill::inset(ink), ink.space(3), ink.space(2), 0},
                                       std::make_shared<ui::Row>(row));
}

}  // namespace core
