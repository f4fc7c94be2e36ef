#pragma once

#include "engine/ui/component.h"

namespace core {

// Applies the settings' text size (percent, 100 by default) on top of the system's text scale.
class AppTextScale : public engine::ui::StatelessComponent {
 public:
  AppTextScale(int percent, engine::ui::Child child) : percent(percent), child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  int percent;
  engine::ui::Child child;
};

}  // namespace core
