#include "app/doviridaz/ui/parts/reaction_pick_row.h"

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "app/settings/kit/app_colors.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

const std::vector<std::string>& quickReactions() {
  static const std::vector<std::string> set{"❤️", "👍", "👎", "😂", "‼️", "❓", "😮", "😢", "🙏", "🎉", "🔥"};
  return set;
}

ui::Child ReactionPickRow::build(ui::BuildContext& context) const {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const core::ShellInk ink = core::ShellInk::of(tokens);
  const double across = tokens.lenOf("2.75rem");
  const bool still = ui::MediaData::of(context).reduceMotion || tokens.reducedMotion();
  const ui::Micros grow = still ? 0 : ui::ms(120);
  const vendrel::Color chosen = settings::AppColors::chosen(tokens);
  const vendrel::Color wash = settings::AppColors::chosenWash(tokens);
  ui::TextStyle face = ink.text("md", ink.ink);
  face.size = tokens.lenOf("1.35rem");
  ui::Children buttons;
  for (const auto& e : emoji) {
    const bool given = mine.count(e) > 0;
    ui::BoxDecoration box;
    box.radius = ui::Radius::all(across / 2);
    if (given) {
      box.fill = ui::Brush(ui::Color{wash.r, wash.g, wash.b, wash.a});
      box.borderColor = ui::Color{chosen.r, chosen.g, chosen.b, chosen.a};
      box.borderWidth = ink.line;
    }
    auto circle = std::make_shared<ui::SizedBox>(
        across, across,
        std::make_shared<ui::DecoratedBox>(
            box, std::make_shared<ui::Center>(std::make_shared<ui::Text>(e, face))));
    auto press = std::make_shared<vendrel::VendrelPressable>(
        [circle, grow](ui::BuildContext&, const vendrel::PressState& state) -> ui::Child {
          return std::make_shared<vendrel::AnimatedScale>(state.pressed ? 1.25 : 1.0, grow,
                                                          ui::Curve::easeOut(), circle);
        });
    press->pressScale = vendrel::PressScale::none;
    press->semanticLabel = core::Words::instance().say(given ? "Remove " : "React ") + e;
    if (onPick) {
      auto pick = onPick;
      std::string chosenEmoji = e;
      press->onTap = [pick, chosenEmoji] { pick(chosenEmoji); };
    }
    buttons.push_back(ui::keyed(ui::Key("react-" + e), press));
  }
  auto row = std::make_shared<ui::Row>(std::move(buttons));
  row->mainAxisSize = ui::MainAxisSize::min;
  return ui::keyed(
      ui::Key("reaction-pick-row"),
      std::make_shared<ui::SizedBox>(std::nullopt, across,
                                     std::make_shared<ui::ScrollView>(row, nullptr, ui::Axis::horizontal)));
}

}  // namespace doviridaz
