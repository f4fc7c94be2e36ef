#include "app/doviridaz/ui/parts/typing_dots_view.h"

#include "app/doviridaz/typing/typing_dots.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace doviridaz {

namespace ui = engine::ui;

std::unique_ptr<ui::StateBase> TypingDots::createState() const {
  return std::make_unique<TypingDotsState>();
}

void TypingDotsState::didChangeDependencies() {
  if (!beat_) {
    beat_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(kTypingBeatMs));
    beat_->addListener([this] { setState(); });
    // Round and round: each finished beat starts the next.
    beat_->addStatusListener([this](ui::AnimationStatus status) {
      if (status != ui::AnimationStatus::completed) return;
      beat_->setValue(0);
      beat_->forward();
    });
  }
  const bool still =
      ui::MediaData::of(context()).reduceMotion || vendrel::VendrelTheme::of(context()).reducedMotion();
  if (still) {
    beat_->stop();
    beat_->setValue(0);
  } else if (!beat_->isAnimating()) {
    beat_->forward();
  }
}

void TypingDotsState::dispose() {
  if (beat_) beat_->stop();
  beat_.reset();
}

ui::Child TypingDotsState::build(ui::BuildContext& context) {
  const auto& tokens = vendrel::VendrelTheme::of(context);
  const double dot = tokens.lenOf("0.28125rem");
  const double gap = tokens.lenOf("0.15625rem");
  // The highest a dot rises, so the line does not move while they bounce.
  const double headroom = typingDot(0, 0.2).rise;
  const double t = beat();
  const ui::Color color = component().color;
  auto paint = std::make_shared<ui::CustomPaint>(
      [dot, gap, headroom, t, color](ui::Canvas& canvas, ui::Size) {
        for (int i = 0; i < 3; ++i) {
          const TypingDot at = typingDot(i, t);
          const double x = i * (dot + gap);
          const double y = headroom - at.rise;
          canvas.fillPath(ui::Path().addOval({x, y, dot, dot}), color.withAlpha(color.a * at.opacity));
        }
      },
      nullptr, ui::Size{3 * dot + 2 * gap, dot + headroom});
  return std::make_shared<ui::ExcludeSemantics>(paint);
}

}  // namespace doviridaz
