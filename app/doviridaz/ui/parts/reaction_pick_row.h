#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace doviridaz {

// The quick reactions, in the order the pick row shows them.
const std::vector<std::string>& quickReactions();

// The row of quick reactions at the top of a message's menu: round buttons that scroll sideways, the
// ones the user already gave marked and read as "Remove …", the others as "React …".
class ReactionPickRow : public engine::ui::StatelessComponent {
 public:
  ReactionPickRow(std::set<std::string> mine, std::function<void(const std::string&)> onPick)
      : mine(std::move(mine)), onPick(std::move(onPick)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::vector<std::string> emoji = quickReactions();
  std::set<std::string> mine;
  std::function<void(const std::string&)> onPick;
};

}  // namespace doviridaz
