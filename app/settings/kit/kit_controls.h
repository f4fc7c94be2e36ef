#pragma once

#include <functional>
#include <string>

#include "engine/ui/component.h"

namespace settings {

// The round pick mark of a one-of-many choice.
class Pick : public engine::ui::StatefulComponent {
 public:
  Pick(bool chosen, std::string label, std::function<void()> onPick, bool disabled = false)
      : chosen(chosen), label(std::move(label)), onPick(std::move(onPick)), disabled(disabled) {}
  bool chosen;
  std::string label;
  std::function<void()> onPick;
  bool disabled;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// A horizontal slider from 0 to `max`, moved by dragging, tapping or the arrow keys.
class KitSlider : public engine::ui::StatelessComponent {
 public:
  KitSlider(double value, double max, std::function<void(double)> onChanged, std::string label)
      : value(value), max(max), onChanged(std::move(onChanged)), label(std::move(label)) {}
  double value;
  double max;
  std::function<void(double)> onChanged;
  std::string label;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

}  // namespace settings
