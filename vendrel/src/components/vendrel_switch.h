#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelSwitchSize { sm, md };

// The kit's on/off switch. Controlled: a press asks the owner for the other value, and the thumb springs
// over only when the owner passes it back.
class VendrelSwitch : public ui::StatefulComponent {
 public:
  explicit VendrelSwitch(bool value) : value(value) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  // How far the thumb travels between off and on.
  static double travelOf(VendrelSwitchSize size) { return size == VendrelSwitchSize::sm ? 16 : 18; }

  bool value;
  std::function<void(bool)> onChanged;
  bool disabled = false;
  VendrelSwitchSize size = VendrelSwitchSize::md;
  std::optional<std::string> semanticLabel;
  ui::Child label;
};

}  // namespace vendrel
