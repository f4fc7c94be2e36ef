#pragma once

#include <functional>
#include <string>

#include "engine/ui/component.h"

namespace core {

// The grip between two panes: dragging moves the split by the distance the pointer travelled since it went
// down, the end of a drag keeps the width, and a double tap puts the default back.
class SplitHandle : public engine::ui::StatefulComponent {
 public:
  SplitHandle(std::function<void(double)> onMove, std::function<void()> onEnd, std::function<void()> onReset,
              std::string label)
      : onMove(std::move(onMove)),
        onEnd(std::move(onEnd)),
        onReset(std::move(onReset)),
        label(std::move(label)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  // The thickness of the handle's box: 22 on a touch screen, 9 on the desktop.
  static double widthOf(engine::ui::BuildContext& context);

  std::function<void(double)> onMove;
  std::function<void()> onEnd;
  std::function<void()> onReset;
  std::string label;
  bool vertical = false;
};

}  // namespace core
