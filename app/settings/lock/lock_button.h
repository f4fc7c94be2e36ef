#pragma once

#include <functional>
#include <string>

#include "engine/ui/component.h"

namespace settings {

// The wide captioned button of the lock screens, in the primary filled or the secondary outlined look.
// Without an action it is shown disabled. It stands where the pairing screens' button will go once they
// exist, with the same looks.
class LockButton : public engine::ui::StatelessComponent {
 public:
  LockButton(std::string label, std::string icon, bool primary = true)
      : label(std::move(label)), icon(std::move(icon)), primary(primary) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  std::string label;
  std::string icon;
  bool primary;
  std::function<void()> onTap;
  double width = 0;  // 0: as wide as its content
};

}  // namespace settings
