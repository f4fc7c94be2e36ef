#pragma once

#include <string>

#include "engine/ui/component.h"

namespace core {

// A short label that appears once the pointer has rested on its child for 450 ms, and goes at once when
// the pointer leaves or presses. Above the child by default, below it or beside it when asked.
class HoverTip : public engine::ui::StatefulComponent {
 public:
  HoverTip(std::string text, engine::ui::Child child) : text(std::move(text)), child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::string text;  // English; shown translated
  engine::ui::Child child;
  bool below = false;
  bool alignRight = false;
  bool beside = false;
};

}  // namespace core
