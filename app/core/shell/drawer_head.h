#pragma once

#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace core {

// The head row of a side drawer: an optional face, the title with a subtitle and a note under it, and a
// close button that pops the nearest navigator.
class DrawerHead : public engine::ui::StatelessComponent {
 public:
  DrawerHead(std::string title, std::string closeKey)
      : title(std::move(title)), closeKey(std::move(closeKey)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string title;
  std::optional<std::string> subtitle;
  engine::ui::Child face;
  std::optional<std::string> note;
  std::string closeKey;
  std::function<void()> onClose;  // unset: the nearest navigator pops
};

}  // namespace core
