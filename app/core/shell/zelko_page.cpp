#include "app/core/shell/zelko_page.h"

#include "app/core/shell/header_marks.h"
#include "app/core/shell/icon_tap.h"
#include "app/core/shell/pane_root.h"
#include "app/core/shell/shell_ink.h"
#include "app/core/shell/whole_window.h"
#include "app/core/words/tr.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"

namespace core {

namespace ui = engine::ui;

bool PaneRoot::beside(ui::BuildContext& context) {
  const auto* root = context.dependOn<PaneRoot>();
  return root && root->isBeside;
}

std::function<ui::Child(ui::BuildContext&, const ZelkoPage&)>& ZelkoPage::dialupPage() {
  static std::function<ui::Child(ui::BuildContext&, const ZelkoPage&)> builder;
  return builder;
}

bool ZelkoPage::showsBack(ui::BuildContext& context) const {
  return back && (onBack || !PaneRoot::beside(context));
}

ui::Child ZelkoPage::build(ui::BuildContext& context) const {
  const ShellInk ink = ShellInk::of(context);
  if (ink.bevel && dialupPage()) return dialupPage()(context, *this);
  const ui::MediaData& media = ui::MediaData::of(context);
  const bool withBack = showsBack(context);
  const bool isLarge = large.value_or(!withBack);

  ui::Children bar;
  bar.push_back(std::make_shared<ui::SizedBox>(withBack ? ink.space(1) : ink.space(4), std::nullopt));
  if (withBack) {
    std::function<void()> goBack = onBack;
    if (!goBack) {
      ui::Element* here = &context;
      goBack = [here] {
        if (auto* navigator = ui::Navigator::maybeOf(*here)) navigator->maybePop();
      };
    }
    bar.push_back(ui::keyed("page-back", std::make_shared<IconTap>("arrow-left", "Back", goBack, 22)));
  }
  ui::Child heading = titleComponent;
  if (!heading) {
    auto text = std::make_shared<Tr>(
        title, isLarge ? ink.text("2xl", ink.ink, "bold") : ink.text("lg", ink.ink, "semibold"));
    text->maxLines = 1;
    text->ellipsis = true;
    heading = text;
  }
  bar.push_back(std::make_shared<ui::Expanded>(heading));
  for (const ui::Child& action : actions)
    bar.push_back(action);
  bar.push_back(std::make_shared<ui::SizedBox>(ink.space(2), std::nullopt));

  ui::Children column;
  column.push_back(std::make_shared<ui::SizedBox>(std::nullopt, media.padding.top));
  if (bare) {
    column.push_back(std::make_shared<ui::SizedBox>(std::nullopt, ink.space(3)));
  } else {
    column.push_back(std::make_shared<WindowDragArea>(
        std::make_shared<ui::SizedBox>(std::nullopt, ink.rem(3.5), std::make_shared<ui::Row>(bar))));
  }
  if (rule)
    column.push_back(
        ui::keyed("page-rule", std::make_shared<ui::SizedBox>(std::nullopt, ink.hairline,
                                                              std::make_shared<ui::ColoredBox>(ink.rule))));
  column.push_back(std::make_shared<HeaderEnd>());
  column.push_back(std::make_shared<ui::Expanded>(
      body ? body : std::make_shared<ui::SizedBox>(std::nullopt, std::nullopt)));
  if (footer) {
    double lift = media.padding.bottom;  // the on-screen keyboard's inset arrives with the media's padding
    column.push_back(std::make_shared<ui::Padding>(ui::EdgeInsets{0, 0, 0, lift}, footer));
  }
  auto stacked = std::make_shared<ui::Column>(column);
  stacked->crossAxisAlignment = ui::CrossAxisAlignment::stretch;
  return std::make_shared<ui::ColoredBox>(ink.bg, stacked);
}

}  // namespace core
