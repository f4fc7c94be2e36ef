#include "app/settings/kit/settings_reveal.h"

#include <algorithm>
#include <optional>

#include "engine/ui/animation.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_root.h"

namespace settings {

namespace ui = engine::ui;

namespace {

constexpr ui::Micros kRevealTime = ui::ms(220);

class SettingsRevealState : public ui::State<SettingsReveal> {
 public:
  void initState() override {
    if (component().reveal) schedule();
  }
  void didUpdateComponent(const SettingsReveal& old) override {
    if (!old.reveal && component().reveal) schedule();
  }
  ui::Child build(ui::BuildContext&) override { return component().child; }

 private:
  void schedule() {
    std::weak_ptr<int> life = this->life();
    root().addPostFrameCallback([this, life] {
      if (!life.expired()) revealNow();
    });
  }

  void revealNow() {
    if (!mounted()) return;
    ui::Element& self = context();
    ui::Element* list = self.parent();
    while (list && !dynamic_cast<const ui::ScrollView*>(&list->component()))
      list = list->parent();
    if (!list) return;
    ui::ScrollController* controller = static_cast<const ui::ScrollView&>(list->component()).controller;
    if (!controller) return;
    ui::Rect box = self.globalRect();
    if (box.width <= 0 && box.height <= 0) return;
    double top = controller->offset() + box.top - list->globalRect().top;
    auto target =
        SettingsReveal::targetOffset(controller->offset(), controller->viewport(), controller->maxExtent(),
                                     top, box.height, component().clearance);
    if (!target) return;
    double from = controller->offset(), to = *target;
    if (root().media().reduceMotion) {
      controller->jumpTo(to);
      return;
    }
    scroll_ = std::make_unique<ui::AnimationController>(root().scheduler(), kRevealTime);
    scroll_->addListener([this, controller, from, to] {
      // Ease-out cubic.
      double v = ui::Curve(0.215, 0.61, 0.355, 1).transform(scroll_->value());
      controller->jumpTo(from + (to - from) * v);
    });
    scroll_->forward();
  }

  std::unique_ptr<ui::AnimationController> scroll_;
};

}  // namespace

std::optional<double> SettingsReveal::targetOffset(double offset, double viewport, double maxOffset,
                                                   double top, double height, double clearance) {
  double atTop = top, atBottom = top + height - viewport;
  if (offset <= atTop && offset >= atBottom + clearance) return std::nullopt;
  double middle = top + height / 2 - viewport / 2;
  return std::clamp(middle, 0.0, std::max(0.0, maxOffset));
}

std::unique_ptr<ui::StateBase> SettingsReveal::createState() const {
  return std::make_unique<SettingsRevealState>();
}

}  // namespace settings
