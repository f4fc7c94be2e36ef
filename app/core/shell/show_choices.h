#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "vendrel/src/components/toast.h"

namespace core {

// One action of a choice list.
struct Choice {
  Choice(std::string label, std::string icon, std::function<void()> run, bool danger = false)
      : label(std::move(label)), icon(std::move(icon)), run(std::move(run)), danger(danger) {}
  std::string label;  // English; shown translated
  std::string icon;
  std::function<void()> run;
  bool danger = false;
  engine::ui::Child face;  // replaces the icon
  std::optional<std::string> hint;
};

// Offers choices as a sheet at the bottom of the window, or, right after a right click, as a small menu at
// the pointer. Picking a row closes the list first and then runs the choice; a tap outside or Escape
// closes it without running anything. `closed` hears when the list goes either way.
void showChoices(engine::ui::BuildContext& context, std::vector<Choice> choices,
                 std::optional<std::string> title = std::nullopt, engine::ui::Child header = nullptr,
                 std::function<void()> closed = {});

// A drawer at the bottom of the window over the sheet scrim, at most 30rem wide and as tall as the window
// less its safe insets and space(8), kept above the bottom inset by space(3); a tap on the scrim or
// Escape closes it. The builder gets the way to close it.
void showDrawer(
    engine::ui::BuildContext& context, const std::string& key,
    std::function<engine::ui::Child(engine::ui::BuildContext&, std::function<void()> close)> builder);

// One line in the nearest toasts; the text is translated.
void toast(engine::ui::BuildContext& context, const std::string& text,
           vendrel::VendrelToastTone tone = vendrel::VendrelToastTone::neutral,
           std::optional<vendrel::VendrelToastAction> action = std::nullopt);

}  // namespace core
