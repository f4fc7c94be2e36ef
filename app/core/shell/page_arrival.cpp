#include "app/core/shell/page_arrival.h"

#include <algorithm>
#include <memory>

#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/ui_root.h"

namespace core {

namespace ui = engine::ui;

namespace {

// The fade is done once this share of the opening has passed.
constexpr double kFadeShare = 0.55;

ui::Curve easeOutCubic() {
  return ui::Curve(0.215, 0.61, 0.355, 1.0);
}

class PageArrivalState : public ui::State<PageArrival> {
 public:
  void initState() override {
    const bool still = root().media().reduceMotion;
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), component().opening, 0, 1,
                                                            still ? 1 : 0);
    listening_ = controller_->addListener([this] {
      if (mounted()) setState();
    });
    if (!still) controller_->forward();
  }
  void dispose() override {
    controller_->removeListener(listening_);
    controller_->stop();
  }

  ui::Child build(ui::BuildContext& context) override {
    // The same two wrappers at every value and width, so the page below keeps its state throughout.
    const double t = controller_->value();
    const bool wide = component().wide;
    const double opacity = wide ? std::min(1.0, t / kFadeShare) : 1.0;
    const double left = wide ? 0 : (1 - easeOutCubic().transform(t)) * ui::MediaData::of(context).size.width;
    return std::make_shared<ui::Opacity>(
        opacity, std::make_shared<ui::Transform>(ui::Matrix::translation({left, 0}), component().child));
  }

 private:
  std::unique_ptr<ui::AnimationController> controller_;
  int listening_ = 0;
};

}  // namespace

std::unique_ptr<ui::StateBase> PageArrival::createState() const {
  return std::make_unique<PageArrivalState>();
}

}  // namespace core
