#pragma once

#include <string>

#include "engine/ui/component.h"

namespace desktop {

// The whole app when what it keeps could not be read at start: one notice, no buttons, no theme (the
// settings that choose one are what could not be read).
class StoreUnreadableNotice : public engine::ui::StatelessComponent {
 public:
  explicit StoreUnreadableNotice(std::string device) : device(std::move(device)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  std::string device;

  static std::string headline(const std::string& device);
  static std::string advice(const std::string& device);
};

}  // namespace desktop
