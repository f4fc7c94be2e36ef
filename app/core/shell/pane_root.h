#pragma once

#include "engine/ui/component.h"

namespace core {

// Marks the root of a page shown in the content pane; `beside` is true when the pane stands beside the
// list, so the page offers no back arrow of its own there.
class PaneRoot : public engine::ui::InheritedComponent {
 public:
  PaneRoot(bool beside, engine::ui::Child child) : InheritedComponent(std::move(child)), isBeside(beside) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return static_cast<const PaneRoot&>(old).isBeside != isBeside;
  }
  // True only for the page at the pane's root beside the list.
  static bool beside(engine::ui::BuildContext& context);
  bool isBeside;
};

}  // namespace core
