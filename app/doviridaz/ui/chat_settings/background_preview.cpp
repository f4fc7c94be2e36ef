#include "app/doviridaz/ui/chat_settings/background_preview.h"

#include "app/looks/bubble_colors.h"
#include "app/settings/kit/page_text.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;
using vendrel::make;

namespace {

bool darkPaper(const vendrel::Color& paper) {
  return 0.299 * paper.r + 0.587 * paper.g + 0.114 * paper.b < 0.5;
}

ui::Child sampleBubble(const vendrel::Tokens& tokens, const std::string& words, vendrel::Color fill,
                       bool mine, const vendrel::Color& ground) {
  ui::BoxDecoration shape;
  shape.fill = ui::Brush(vendrel::toUi(fill));
  // A bubble the ground would swallow keeps a thin edge, as in the conversation itself.
  if (looks::bubbleNeedsRim(fill, ground)) {
    shape.borderColor = vendrel::toUi(tokens.color("app-rule"));
    shape.borderWidth = 1;
  }
  const double r = tokens.lenOf("1rem");
  shape.radius = mine ? ui::Radius{r, r, r / 4, r} : ui::Radius{r, r, r, r / 4};
  auto style = settings::pageText(tokens, "sm", {});
  style.color = vendrel::toUi(looks::inkOn(fill));
  auto bubble = make<ui::DecoratedBox>(
      shape, make<ui::Padding>(ui::EdgeInsets::symmetric(tokens.space(3), tokens.space(2)),
                               make<ui::Text>(words, style)));
  return make<ui::Align>(ui::Alignment{mine ? 1.0 : -1.0, 0.0}, bubble);
}

}  // namespace

ui::Child BackgroundPreview::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const auto paper = tokens.color("app-paper");
  ui::BoxDecoration ground;
  ground.radius = ui::Radius::all(tokens.lenOf("0.75rem"));
  ground.borderColor = vendrel::toUi(tokens.color("app-rule"));
  ground.borderWidth = 1;
  const auto colours = background.colors(darkPaper(paper));
  if (colours) {
    ui::LinearGradient wash;
    wash.from = {0, 0};
    wash.to = {0, height};
    wash.stops = {{0, vendrel::toUi(colours->first.color())}, {1, vendrel::toUi(colours->second.color())}};
    ground.fill = ui::Brush(wash);
  } else {
    ground.fill = ui::Brush(vendrel::toUi(paper));
  }
  const auto mine = looks::bubbleOf(tokens, bubble).first;
  auto theirs = looks::theirBubble(tokens, colours.has_value());
  const auto edge = colours ? colours->first.color() : paper;
  auto column =
      make<ui::Column>(ui::Children{sampleBubble(tokens, "Are we still on for tonight?", theirs, false, edge),
                                    make<ui::SizedBox>(std::nullopt, tokens.space(2)),
                                    sampleBubble(tokens, "Yes, see you at eight", mine, true, edge)});
  column->mainAxisAlignment = ui::MainAxisAlignment::center;
  auto box = make<ui::SizedBox>(
      std::nullopt, height,
      make<ui::DecoratedBox>(ground, make<ui::Padding>(ui::EdgeInsets::all(tokens.space(3)), column)));
  ui::SemanticsProperties about;
  about.label = "Preview: " + (background.isNone() ? std::string("Same as every chat") : background.label());
  about.role = ui::SemanticsRole::image;
  return make<ui::Semantics>(about, make<ui::ExcludeSemantics>(box));
}

}  // namespace doviridaz
