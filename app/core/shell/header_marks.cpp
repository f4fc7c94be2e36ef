#include "app/core/shell/header_marks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "engine/ui/render_component.h"
#include "engine/ui/ui_root.h"

namespace core {

namespace ui = engine::ui;

namespace {

std::set<const void*>& registry() {
  static std::set<const void*> marks;
  return marks;
}

// The box of a mark: it takes the offered width when that is finite, no height, and tells its owner where
// in the window it was painted.
class HeaderMarkBox : public ui::RenderComponent {
 public:
  explicit HeaderMarkBox(std::function<void(double)> painted) : painted(std::move(painted)) {}
  ui::Size layout(ui::RenderElement&, const ui::Constraints& c) const override {
    const double width = std::isfinite(c.maxWidth) ? c.maxWidth : 0;
    return {std::max(c.minWidth, width), c.minHeight};
  }
  void paint(ui::RenderElement& self, ui::Canvas&, ui::Offset) const override {
    painted(self.globalRect().top);
  }
  std::function<void(double)> painted;
};

class HeaderEndState : public ui::State<HeaderEnd> {
 public:
  void initState() override {
    registry().insert(this);
    say();
  }
  void dispose() override {
    registry().erase(this);
    // The count goes up even though this mark is gone: the others may have moved with it.
    sayAfterFrame(root());
  }

  ui::Child build(ui::BuildContext& context) override {
    const bool covered = HeaderCover::of(context);
    const std::optional<double> column = HeaderColumn::of(context);
    if (seen_ && (covered != covered_ || column != column_)) say();
    seen_ = true;
    covered_ = covered;
    column_ = column;
    return std::make_shared<HeaderMarkBox>([this](double top) {
      if (top == top_) return;
      top_ = top;
      say();
    });
  }

 private:
  void say() { sayAfterFrame(root()); }
  static void sayAfterFrame(ui::UiRoot& root) {
    root.addPostFrameCallback([] { HeaderEnd::changed().set(HeaderEnd::changed().value() + 1); });
    root.scheduleFrame();
  }

  bool seen_ = false, covered_ = false;
  std::optional<double> column_;
  std::optional<double> top_;
};

}  // namespace

bool HeaderCover::updateShouldNotify(const InheritedComponent& old) const {
  return static_cast<const HeaderCover&>(old).covered != covered;
}

bool HeaderCover::of(ui::BuildContext& context) {
  const HeaderCover* scope = context.dependOn<HeaderCover>();
  return scope && scope->covered;
}

bool HeaderColumn::updateShouldNotify(const InheritedComponent& old) const {
  return static_cast<const HeaderColumn&>(old).width != width;
}

std::optional<double> HeaderColumn::of(ui::BuildContext& context) {
  const HeaderColumn* scope = context.dependOn<HeaderColumn>();
  return scope ? scope->width : std::nullopt;
}

bool TopBarLights::in(ui::BuildContext& context) {
  return context.dependOn<TopBarLights>() != nullptr;
}

Observed<long long>& HeaderEnd::changed() {
  static Observed<long long> count{0};
  return count;
}

std::size_t HeaderEnd::marks() {
  return registry().size();
}

std::unique_ptr<ui::StateBase> HeaderEnd::createState() const {
  return std::make_unique<HeaderEndState>();
}

ui::Child lightsIf(bool on, ui::Child child) {
  return on ? std::make_shared<TopBarLights>(std::move(child)) : child;
}

}  // namespace core
