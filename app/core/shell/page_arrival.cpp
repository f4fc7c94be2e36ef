#include "app/core/shell/page_arrival.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/navigator.h"
#include "engine/ui/ui_root.h"

namespace core {

namespace ui = engine::ui;

namespace {

// The fade is done once this share of the opening has passed.
constexpr double kFadeShare = 0.55;

ui::Curve easeOutCubic() {
  return ui::Curve(0.215, 0.61, 0.355, 1.0);
}
ui::Curve easeInCubic() {
  return ui::Curve(0.55, 0.055, 0.675, 0.19);
}

class PageArrivalState : public ui::State<PageArrival> {
 public:
  void initState() override {
    ui::PageRoute* route = ui::PageRoute::of(context());
    // A route with times of its own leads both ways; on any other the page arrives by itself.
    if (route && route->animation() && (route->opening > 0 || route->closing > 0)) {
      driver_ = route->animation();
    } else {
      const bool still = root().media().reduceMotion;
      driver_ = std::make_shared<ui::AnimationController>(root().scheduler(), component().opening, 0, 1,
                                                          still ? 1 : 0);
      if (!still) driver_->forward();
    }
    listening_ = driver_->addListener([this] {
      if (mounted()) setState();
    });
    // The curve of the way the page set off on holds until it rests, so a page sent back while still
    // arriving retraces its path rather than jumping onto the other curve.
    heading_ = moving(driver_->status());
    watching_ = driver_->addStatusListener([this](ui::AnimationStatus s) {
      if (!moving(s))
        heading_.reset();
      else if (!heading_)
        heading_ = s;
    });
  }
  void dispose() override {
    driver_->removeListener(listening_);
    driver_->removeStatusListener(watching_);
    driver_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    // The same two wrappers at every value and width, so the page below keeps its state throughout.
    const double t = driver_->value();
    const bool wide = component().wide;
    const ui::Curve curve = heading_ == ui::AnimationStatus::reverse ? easeInCubic() : easeOutCubic();
    const double opacity = wide ? std::min(1.0, t / kFadeShare) : 1.0;
    const double left = wide ? 0 : (1 - curve.transform(t)) * ui::MediaData::of(context).size.width;
    return std::make_shared<ui::Opacity>(
        opacity, std::make_shared<ui::Transform>(ui::Matrix::translation({left, 0}), component().child));
  }

 private:
  static std::optional<ui::AnimationStatus> moving(ui::AnimationStatus s) {
    if (s == ui::AnimationStatus::forward || s == ui::AnimationStatus::reverse) return s;
    return std::nullopt;
  }
  std::shared_ptr<ui::AnimationController> driver_;
  std::optional<ui::AnimationStatus> heading_;
  int listening_ = 0;
  int watching_ = 0;
};

}  // namespace

std::unique_ptr<ui::StateBase> PageArrival::createState() const {
  return std::make_unique<PageArrivalState>();
}

}  // namespace core
