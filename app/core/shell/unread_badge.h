#pragma once

#include <optional>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace core {

// A count in a pill ("@" first when the user is mentioned), or a small dot when there is no count.
class UnreadBadge : public engine::ui::StatelessComponent {
 public:
  UnreadBadge(int count, engine::ui::Color color) : count(count), color(color) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  int count;
  engine::ui::Color color;
  std::optional<engine::ui::Color> ink;  // unset: black on light colours, white on dark ones
  bool square = false;
  bool mention = false;
};

}  // namespace core
