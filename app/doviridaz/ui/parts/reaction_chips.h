#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace doviridaz {

// One emoji under a message: how many gave it and whether the user is among them.
struct ReactionChip {
  int count = 0;
  std::string emoji;
  bool mine = false;
};

// The chips under a message, wrapping into rows: one per emoji with its count, the user's own marked, and
// a "+" chip last when `onAdd` is given. Without chips it takes no space. Each chip reads "👍 3, yours"
// to a screen reader and toggles with a tap, Enter or Space.
class ReactionChips : public engine::ui::StatelessComponent {
 public:
  explicit ReactionChips(std::vector<ReactionChip> chips) : chips(std::move(chips)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::vector<ReactionChip> chips;
  std::function<void(const std::string&)> onTap;          // none leaves the chips inert
  std::map<std::string, std::vector<std::string>> names;  // who gave each emoji, for the hover card
  std::function<void()> onAdd;                            // none hides the "+" chip
};

// What a screen reader says of a chip.
std::string reactionChipLabel(const ReactionChip& chip);

}  // namespace doviridaz
