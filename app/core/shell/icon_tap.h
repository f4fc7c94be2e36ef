#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace core {

// The round icon button of every page: a label for screen readers, a disc while pressed, 40 % ink when it
// has nothing to do. `filled` is the accent disc of a send button.
class IconTap : public engine::ui::StatelessComponent {
 public:
  IconTap(std::string icon, std::string label, std::function<void()> onTap, double size = 20)
      : icon(std::move(icon)), label(std::move(label)), onTap(std::move(onTap)), size(size) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  std::string icon;
  std::string label;  // English; shown translated
  std::function<void()> onTap;
  double size;
  std::optional<engine::ui::Color> color;
  bool filled = false;
  std::optional<double> box;  // 2.75rem when unset
};

}  // namespace core
