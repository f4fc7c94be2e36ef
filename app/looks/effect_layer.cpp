#include "app/looks/effect_layer.h"

#include <chrono>
#include <cmath>
#include <limits>

#include "app/looks/effect_painter.h"
#include "app/looks/effect_sprites.h"
#include "engine/ui/animation.h"
#include "engine/ui/element.h"
#include "engine/ui/layout.h"
#include "engine/ui/pointer_components.h"
#include "engine/ui/ui_root.h"

namespace looks {

namespace ui = engine::ui;

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

class EffectLayerState : public ui::State<EffectLayer> {
 public:
  void initState() override {
    run_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(1000));
    run_->addListener([this] {
      if (painter_) setState();
    });
    run_->addStatusListener([this](ui::AnimationStatus status) {
      if (status == ui::AnimationStatus::completed && mounted()) setState([this] { painter_.reset(); });
    });
    attach();
  }
  void didUpdateComponent(const EffectLayer& old) override {
    if (old.handle != component().handle) {
      old.handle->play_ = nullptr;
      old.handle->running_ = nullptr;
      attach();
    }
  }
  void dispose() override {
    component().handle->play_ = nullptr;
    component().handle->running_ = nullptr;
    run_.reset();
  }

  ui::Child build(ui::BuildContext&) override {
    if (!painter_) return std::make_shared<ui::SizedBox>(0.0, 0.0);
    auto painter = painter_;
    double t = run_->value();
    constexpr double kFill = std::numeric_limits<double>::infinity();
    return std::make_shared<ui::IgnorePointer>(
        true, std::make_shared<ui::CustomPaint>(
                  [painter, t](ui::Canvas& canvas, ui::Size size) { painter->paint(canvas, size, t); },
                  std::make_shared<ui::SizedBox>(kFill, kFill)));
  }

  void play(ScreenEffect effect, const std::string& caption) {
    if (!mounted() || root().media().reduceMotion) return;
    int n = ++runs_;
    auto sprites = EffectSprites::of(effect);
    std::weak_ptr<int> alive = life();
    // Only the answer to the latest play may start a run.
    sprites.whenDone([this, alive, n, sprites, effect, caption] {
      if (alive.expired() || !mounted() || runs_ != n) return;
      start(effect, caption, sprites.hasError() ? nullptr : sprites.result());
    });
  }

  bool running() const { return painter_ != nullptr; }

 private:
  void attach() {
    component().handle->play_ = [this](ScreenEffect effect, const std::string& caption) {
      play(effect, caption);
    };
    component().handle->running_ = [this]() -> std::optional<ScreenEffect> {
      if (!painter_) return std::nullopt;
      return painter_->effect();
    };
  }

  void start(ScreenEffect effect, const std::string& caption, std::shared_ptr<const EffectSprites> sprites) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    auto seed = static_cast<std::uint32_t>(micros & 0xffff);
    if (painter_ && painter_->seed() == seed) seed = (seed + 1) & 0xffff;
    setState([&] {
      painter_ = std::make_shared<EffectPainter>(effect, seed, component().captionStyle, caption,
                                                 std::move(sprites));
    });
    run_->duration = std::chrono::duration_cast<std::chrono::microseconds>(effectDuration(effect)).count();
    run_->setValue(0);
    run_->forward();
  }

  std::unique_ptr<ui::AnimationController> run_;
  std::shared_ptr<EffectPainter> painter_;
  int runs_ = 0;
};

std::unique_ptr<ui::StateBase> EffectLayer::createState() const {
  return std::make_unique<EffectLayerState>();
}

const EffectsHost* EffectsHost::maybeOf(ui::BuildContext& context) {
  return context.read<EffectsHost>();
}

std::pair<double, double> BubbleEntrance::at(BubbleEffect effect, double t) {
  static const ui::Curve easeIn(0.42, 0, 1, 1);
  static const ui::Curve easeOut(0, 0, 0.58, 1);
  switch (effect) {
    case BubbleEffect::slam:
      if (t < 0.35) return {2.4 - 1.5 * easeIn.transform(t / 0.35), -0.12 * (1 - t / 0.35)};
      return {1 - 0.1 * (1 - t) * std::sin(3 * kPi * (t - 0.35) / 0.65), 0};
    case BubbleEffect::loud:
      return {1 + 0.55 * (1 - 0.2 * t) * std::sin(kPi * t), 0.05 * (1 - t) * std::sin(10 * kPi * t)};
    case BubbleEffect::gentle:
      return {0.45 + 0.55 * easeOut.transform(t), 0};
    case BubbleEffect::invisibleInk:
      break;
  }
  return {1, 0};
}

namespace {

class BubbleEntranceState : public ui::State<BubbleEntrance> {
 public:
  void initState() override {
    c_ = std::make_unique<ui::AnimationController>(root().scheduler(), ui::ms(900));
    c_->addListener([this] { setState(); });
    if (!component().animate) {
      c_->setValue(1);
      return;
    }
    auto life = this->life();
    root().addPostFrameCallback([this, life] {
      if (life.expired() || !mounted()) return;
      if (root().media().reduceMotion)
        c_->setValue(1);
      else
        c_->forward();
    });
  }
  void dispose() override { c_.reset(); }

  ui::Child build(ui::BuildContext&) override {
    auto [scale, turn] = BubbleEntrance::at(component().effect, c_->value());
    if (scale == 1 && turn == 0) return component().child;
    auto rotated = std::make_shared<ui::Transform>(ui::Matrix::rotation(turn), component().child);
    return std::make_shared<ui::Transform>(ui::Matrix::scaling(scale, scale), rotated);
  }

 private:
  std::unique_ptr<ui::AnimationController> c_;
};

}  // namespace

std::unique_ptr<ui::StateBase> BubbleEntrance::createState() const {
  return std::make_unique<BubbleEntranceState>();
}

}  // namespace looks
