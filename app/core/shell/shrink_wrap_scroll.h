#pragma once

#include <algorithm>
#include <memory>

#include "engine/ui/render_component.h"
#include "engine/ui/scroll_view.h"

namespace core {

// A scroller as tall as its content while that fits, and no taller than it is allowed: the content is laid
// out once more, unseen, to learn its height. For sheets and drawers that hug their rows.
class ShrinkWrapScroll : public engine::ui::RenderComponent {
 public:
  explicit ShrinkWrapScroll(engine::ui::Child content)
      : RenderComponent({content, std::make_shared<engine::ui::ScrollView>(content)}) {}
  engine::ui::Size layout(engine::ui::RenderElement& self, const engine::ui::Constraints& c) const override {
    const double width = c.maxWidth;
    const double wanted = self.child(0).layout({width, width, 0, engine::ui::kInfinity}).height;
    const double height = std::clamp(wanted, c.minHeight, c.maxHeight);
    self.child(1).layout(engine::ui::Constraints::tight({width, height}));
    return {width, height};
  }
  bool showsChild(const engine::ui::RenderElement& self, const engine::ui::Element& child) const override {
    return &child != &self.child(0);
  }
};

}  // namespace core
