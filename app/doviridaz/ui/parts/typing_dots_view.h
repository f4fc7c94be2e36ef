#pragma once

#include <memory>

#include "engine/ui/animation.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace doviridaz {

// The three dots that bounce beside "… is typing…", drawn in `color`. They stand still at rest while the
// platform or the tokens ask for reduced motion.
class TypingDots : public engine::ui::StatefulComponent {
 public:
  explicit TypingDots(engine::ui::Color color) : color(color) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  engine::ui::Color color;
};

class TypingDotsState : public engine::ui::State<TypingDots> {
 public:
  void didChangeDependencies() override;
  void dispose() override;
  engine::ui::Child build(engine::ui::BuildContext& context) override;
  // Where the beat stands (0..1) and whether it runs.
  double beat() const { return beat_ ? beat_->value() : 0; }
  bool running() const { return beat_ && beat_->isAnimating(); }

 private:
  std::unique_ptr<engine::ui::AnimationController> beat_;
};

}  // namespace doviridaz
