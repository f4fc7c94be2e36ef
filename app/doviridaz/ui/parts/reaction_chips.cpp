#include "app/doviridaz/ui/parts/reaction_chips.h"

#include <algorithm>

#include "app/core/shell/shell_ink.h"
#include "app/core/words/words.h"
#include "app/doviridaz/ui/parts/reaction_who_hover.h"
#include "app/settings/kit/app_colors.h"
#include "engine/ui/layout.h"
#include "engine/ui/render_component.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/pressable.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {

ui::Color uiOf(vendrel::Color c) {
  return {c.r, c.g, c.b, c.a};
}

// Lays its children in rows from the start, starting a new row when the next one would not fit.
class ChipFlow : public ui::RenderComponent {
 public:
  ChipFlow(double gap, bool rightToLeft, ui::Children children)
      : RenderComponent(std::move(children)), gap(gap), rightToLeft(rightToLeft) {}
  double gap;
  bool rightToLeft;
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override {
    double x = 0, y = 0, rowHeight = 0, width = 0;
    for (size_t i = 0; i < self.childCount(); ++i) {
      ui::Element& chip = self.child(i);
      const ui::Size size = chip.layout(c.loosen());
      if (x > 0 && x + size.width > c.maxWidth) {
        y += rowHeight + gap;
        x = 0;
        rowHeight = 0;
      }
      chip.setOffset({x, y});
      width = std::max(width, x + size.width);
      rowHeight = std::max(rowHeight, size.height);
      x += size.width + gap;
    }
    const ui::Size size = c.constrain({width, y + rowHeight});
    if (rightToLeft) {
      for (size_t i = 0; i < self.childCount(); ++i) {
        ui::Element& chip = self.child(i);
        chip.setOffset({size.width - chip.offset().x - chip.size().width, chip.offset().y});
      }
    }
    return size;
  }
};

struct ChipLook {
  bool mine = false;
  std::string emoji;
  std::string count;  // none for the "+" chip
};

ui::Child pill(const vendrel::Tokens& tokens, const ChipLook& look, const vendrel::PressState& state) {
  const core::ShellInk ink = core::ShellInk::of(tokens);
  const double height = tokens.lenOf("1.9rem");
  ui::BoxDecoration box;
  box.radius = ui::Radius::all(height / 2);
  if (look.mine) {
    box.fill = ui::Brush(uiOf(settings::AppColors::chosenWash(tokens)));
    box.borderColor = uiOf(settings::AppColors::chosen(tokens));
    box.borderWidth = ink.line;
  } else if (state.hovered || state.focused) {
    box.borderColor = ink.rule;
    box.borderWidth = ink.line;
  }
  ui::Children parts{std::make_shared<ui::Text>(look.emoji, ink.text("sm", ink.ink))};
  if (!look.count.empty()) {
    const ui::Color countInk = look.mine ? uiOf(settings::AppColors::chosen(tokens)) : ink.ink2;
    parts.push_back(std::make_shared<ui::Padding>(
        ui::EdgeInsets{ink.space(1), 0, 0, 0},
        std::make_shared<ui::Text>(look.count, ink.text("xs", countInk, "semibold"))));
  }
  auto row = std::make_shared<ui::Row>(std::move(parts));
  row->mainAxisSize = ui::MainAxisSize::min;
  return std::make_shared<ui::SizedBox>(
      std::nullopt, height,
      std::make_shared<ui::DecoratedBox>(
          box, std::make_shared<ui::Padding>(ui::EdgeInsets::symmetric(ink.space(2), 0), row)));
}

ui::Child chipButton(ChipLook look, std::string label, bool toggled, std::function<void()> onTap,
                     const std::string& key) {
  auto press = std::make_shared<vendrel::VendrelPressable>(
      [look](ui::BuildContext& context, const vendrel::PressState& state) {
        return pill(vendrel::VendrelTheme::of(context), look, state);
      });
  press->onTap = std::move(onTap);
  press->semanticLabel = std::move(label);
  if (toggled) press->toggled = look.mine;
  press->pressScale = vendrel::PressScale::chip;
  return ui::keyed(ui::Key(key), press);
}

}  // namespace

std::string reactionChipLabel(const ReactionChip& chip) {
  return chip.emoji + " " + std::to_string(chip.count) + (chip.mine ? ", yours" : "");
}

ui::Child ReactionChips::build(ui::BuildContext& context) const {
  if (chips.empty()) return std::make_shared<ui::SizedBox>(0.0, 0.0);
  const auto& tokens = vendrel::VendrelTheme::of(context);
  ui::Children row;
  for (const auto& chip : chips) {
    std::function<void()> tap;
    if (onTap) {
      auto act = onTap;
      std::string emoji = chip.emoji;
      tap = [act, emoji] { act(emoji); };
    }
    auto found = names.find(chip.emoji);
    ReactionWho who{chip.emoji, found == names.end() ? std::vector<std::string>{} : found->second};
    auto button = chipButton(ChipLook{chip.mine, chip.emoji, std::to_string(chip.count)},
                             reactionChipLabel(chip), true, tap, "reaction-chip-" + chip.emoji);
    row.push_back(std::make_shared<ReactionWhoHover>(std::vector<ReactionWho>{who}, button));
  }
  if (onAdd) {
    row.push_back(chipButton(ChipLook{false, "+", ""}, core::Words::instance().say("Add a reaction"), false,
                             onAdd, "reaction-chip-add"));
  }
  return std::make_shared<ChipFlow>(tokens.space(1), vendrel::VendrelDirectionality::isRightToLeft(context),
                                    std::move(row));
}

}  // namespace doviridaz
