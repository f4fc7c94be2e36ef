#include "vendrel/src/components/animated_colors.h"

#include "engine/ui/ui_root.h"

namespace vendrel {
namespace {

class AnimatedColorsState : public ui::State<AnimatedColors> {
 public:
  void initState() override {
    from_ = to_ = component().colors;
    controller_ = std::make_unique<ui::AnimationController>(root().scheduler(), 1, 0, 1, 1);
    controller_->addListener([this] {
      if (mounted()) setState();
    });
  }
  void didUpdateComponent(const AnimatedColors&) override {
    if (component().colors == to_) return;
    from_ = current();
    to_ = component().colors;
    if (component().duration <= 0 || from_.size() != to_.size()) {
      from_ = to_;
      controller_->setValue(1);
      return;
    }
    controller_->duration = component().duration;
    controller_->setValue(0);
    controller_->forward();
  }
  void dispose() override { controller_.reset(); }
  ui::Child build(ui::BuildContext&) override { return component().builder(current()); }

 private:
  std::vector<ui::Color> current() const {
    double t = controller_->value();
    if (t >= 1 || from_.size() != to_.size()) return to_;
    double eased = component().curve.transform(t);
    std::vector<ui::Color> out;
    for (size_t i = 0; i < to_.size(); ++i)
      out.push_back(lerpColor(from_[i], to_[i], eased));
    return out;
  }
  std::unique_ptr<ui::AnimationController> controller_;
  std::vector<ui::Color> from_, to_;
};

}  // namespace

ui::Color lerpColor(const ui::Color& a, const ui::Color& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::unique_ptr<ui::StateBase> AnimatedColors::createState() const {
  return std::make_unique<AnimatedColorsState>();
}

}  // namespace vendrel
