#pragma once

#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace doviridaz {

// One line of the who-reacted card: an emoji and who gave it.
struct ReactionWho {
  std::string emoji;
  std::vector<std::string> names;
};

// The names of one line: the first 12 joined with ", ", then "+" and how many more.
std::string whoReacted(const std::vector<std::string>& names);

// Wraps a reaction chip: when the pointer rests on it for 500 ms, a card above it says who gave each
// reaction. With no names at all it is just its child.
class ReactionWhoHover : public engine::ui::StatefulComponent {
 public:
  ReactionWhoHover(std::vector<ReactionWho> entries, engine::ui::Child child)
      : entries(std::move(entries)), child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::vector<ReactionWho> entries;
  engine::ui::Child child;
};

}  // namespace doviridaz
