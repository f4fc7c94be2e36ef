#include "app/people/ui/tirls/tirl_flame.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "app/core/shell/shell_ink.h"
#include "app/people/tirls/tirls_words.h"
#include "base/clock.h"
#include "corvel_icons/src/lucide_icon.h"
#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/media.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/app_icon.h"

namespace me {

namespace ui = engine::ui;

namespace {

std::mt19937& random() {
  static std::mt19937 generator(std::random_device{}());
  return generator;
}

double easeInOut(double t) {
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

class TirlFlameState : public ui::State<TirlFlame> {
 public:
  void initState() override {
    twinkle_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(TirlFlame::kTwinkleMs));
    twinkle_->addListener([this] {
      if (mounted()) setState();
    });
    twinkle_->addStatusListener([this](ui::AnimationStatus status) {
      if (status != ui::AnimationStatus::completed || !mounted() || steady_) return;
      std::uniform_int_distribution<int> extra(0, 3999);
      wait(5000 + extra(random()));
    });
  }
  void dispose() override {
    timer_.cancel();
    twinkle_.reset();
  }

  void didUpdateComponent(const TirlFlame& old) override {
    if (old.count && component().count && *component().count > *old.count && !steady_) play();
  }

  ui::Child build(ui::BuildContext& context) override {
    const core::ShellInk ink = core::ShellInk::of(context);
    const bool steady = root().media().reduceMotion || (ink.tokens && ink.tokens->reducedMotion());
    if (!placed_ || steady != steady_) {
      placed_ = true;
      steady_ = steady;
      if (steady_) {
        timer_.cancel();
        twinkle_->stop();
        twinkle_->setValue(0);
      } else if (!timer_.isActive() && !twinkle_->isAnimating()) {
        wait(TirlFlame::kFirstWaitMs);
      }
    }
    const double t = twinkle_->value();
    const double s = std::sin(M_PI * easeInOut(t));
    const double size = component().size;
    const bool dark = ink.dark;
    const ui::Color gold = ui::Color::rgb(tessarinGold(dark));

    // The glow lies beyond the square and takes no pointer.
    auto glow = std::make_shared<ui::CustomPaint>(
        [size, s, dark, gold](ui::Canvas& canvas, ui::Size) {
          const double d = (1.2 + 0.2 * s) * size;
          const double left = (-0.16 - 0.1 * s) * size, top = (-0.04 - 0.1 * s) * size;
          const double a = (dark ? 0.32 : 0.18) + (dark ? 0.4 : 0.3) * s;
          cairo_t* cr = canvas.cairo();
          cairo_pattern_t* fill =
              cairo_pattern_create_radial(left + d / 2, top + d / 2, 0, left + d / 2, top + d / 2, d / 2);
          cairo_pattern_add_color_stop_rgba(fill, 0, gold.r, gold.g, gold.b, a);
          cairo_pattern_add_color_stop_rgba(fill, 0.45, gold.r, gold.g, gold.b, 0.35 * a);
          cairo_pattern_add_color_stop_rgba(fill, 1, gold.r, gold.g, gold.b, 0);
          cairo_save(cr);
          cairo_arc(cr, left + d / 2, top + d / 2, d / 2, 0, 2 * M_PI);
          cairo_set_source(cr, fill);
          cairo_fill(cr);
          cairo_restore(cr);
          cairo_pattern_destroy(fill);
        },
        nullptr, ui::Size{size, size});

    // The mark's shape filled with a gradient whose bright band sweeps across it during a twinkle.
    const corvel_icons::LucideIcon& sparkles = core::iconNamed("sparkles");
    vendrel::DrawnIconPainter shape;
    shape.paths = {std::string(sparkles.path)};
    if (!sparkles.fill.empty()) shape.fills = {std::string(sparkles.fill)};
    shape.fade = 0.2;
    shape.viewBox = 256;
    shape.color = vendrel::Color{1, 1, 1, 1};
    auto mark = std::make_shared<ui::CustomPaint>(
        [shape, t, s, dark, gold](ui::Canvas& canvas, ui::Size box) {
          auto mix = [](const ui::Color& a, const ui::Color& b, double k) {
            return ui::Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1};
          };
          const ui::Color pale = mix(gold, ui::Color::rgb(0xFFF6D8), dark ? 0.55 : 0.35);
          const ui::Color bright = mix(gold, ui::Color::rgb(0xFFFFFF), 0.8 * s);
          const double v = 1.8 * t - 0.4;
          cairo_t* cr = canvas.cairo();
          cairo_push_group(cr);
          shape.paint(canvas, box);
          cairo_pattern_t* mask = cairo_pop_group(cr);
          cairo_pattern_t* sweep = cairo_pattern_create_linear(0, 0, box.width, box.height);
          const std::pair<double, ui::Color> stops[] = {{0, pale},
                                                        {std::clamp(v - 0.12, 0.01, 0.97), gold},
                                                        {std::clamp(v, 0.02, 0.98), bright},
                                                        {std::clamp(v + 0.12, 0.03, 0.99), gold}};
          for (const auto& stop : stops)
            cairo_pattern_add_color_stop_rgba(sweep, stop.first, stop.second.r, stop.second.g, stop.second.b,
                                              1);
          cairo_set_source(cr, sweep);
          cairo_mask(cr, mask);
          cairo_pattern_destroy(sweep);
          cairo_pattern_destroy(mask);
        },
        nullptr, ui::Size{size, size});
    ui::Child turned = std::make_shared<ui::Transform>(ui::Matrix::rotation(0.22 * s), mark);
    turned = std::make_shared<ui::Transform>(ui::Matrix::scaling(1 + 0.15 * s, 1 + 0.15 * s), turned);
    auto stack =
        std::make_shared<ui::Stack>(ui::Children{std::make_shared<ui::IgnorePointer>(true, glow), turned});
    return std::make_shared<ui::ExcludeSemantics>(std::make_shared<ui::SizedBox>(size, size, stack));
  }

 private:
  void wait(int ms) {
    timer_.cancel();
    auto life = this->life();
    timer_ = base::Timer(base::Millis(ms), [this, life] {
      if (life.expired() || !mounted() || steady_) return;
      play();
    });
  }
  void play() {
    timer_.cancel();
    twinkle_->setValue(0);
    twinkle_->forward();
  }

  std::unique_ptr<ui::AnimationController> twinkle_;
  base::Timer timer_;
  bool steady_ = false;
  bool placed_ = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> TirlFlame::createState() const {
  return std::make_unique<TirlFlameState>();
}

}  // namespace me
