#pragma once

// The menu of one message beside its bubble: the window dims except a rounded hole around the bubble, and
// beside it float the quick reactions and the menu, whose "Effects" page reacts with a screen effect.
// Danger entries come last. Every way out closes it first, then runs what was chosen.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/core/shell/show_choices.h"
#include "app/looks/effect_catalogue.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace doviridaz {

struct MessagePopover {
  engine::ui::Rect anchor;  // the bubble, in window coordinates
  std::vector<core::Choice> choices;
  std::vector<looks::ScreenEffect> screenEffects;
  std::set<std::string> chosen;  // the user's own reactions
  std::function<void(looks::ScreenEffect)> onEffect;
  std::function<void(const std::string&)> onReact;
  bool mine = false;               // aligns to the bubble's right edge
  std::vector<std::string> quick;  // the quick reactions; none for no pill
};

void showMessagePopover(engine::ui::BuildContext& context, MessagePopover popover);

// Where a popover of `child` size stands in a page: under the anchor when it fits, else above it, else as
// low as the bottom margin allows but never above the top margin; beside the anchor's left edge, or its
// right edge when `mine`, kept inside the margins.
engine::ui::Offset besideAnchor(engine::ui::Size page, engine::ui::EdgeInsets margin, engine::ui::Rect anchor,
                                engine::ui::Size child, bool mine, double gap);

// The effect's emoji sent when reacting with it.
std::string reactionEmojiOf(looks::ScreenEffect effect);

}  // namespace doviridaz
