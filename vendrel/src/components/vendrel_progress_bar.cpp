#include "vendrel/src/components/vendrel_progress_bar.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/ui/animation.h"
#include "engine/ui/layout.h"
#include "engine/ui/semantics.h"
#include "engine/ui/ui_root.h"
#include "vendrel/src/components/directionality.h"
#include "vendrel/src/components/ui_types.h"
#include "vendrel/src/components/vendrel_theme.h"

namespace vendrel {
namespace {

const char* fillToken(VendrelProgressBarTone tone) {
  switch (tone) {
    case VendrelProgressBarTone::accent:
      return "vendrel-accent-solid";
    case VendrelProgressBarTone::success:
      return "vendrel-success-solid";
    case VendrelProgressBarTone::warning:
      return "vendrel-warning-solid";
    case VendrelProgressBarTone::danger:
      return "vendrel-danger-solid";
  }
  return "vendrel-accent-solid";
}

class ProgressBarState : public ui::State<VendrelProgressBar> {
 public:
  void initState() override {
    loop_ = std::make_unique<ui::AnimationController>(root().scheduler(), VendrelProgressBar::kLoop);
    loop_->addListener([this] {
      if (mounted()) setState();
    });
    loop_->addStatusListener([this](ui::AnimationStatus s) {
      // Round and round while endless.
      if (s == ui::AnimationStatus::completed && unknown()) {
        loop_->setValue(0);
        loop_->forward();
      }
    });
    fill_ = std::make_unique<ui::AnimationController>(root().scheduler(), 1, 0, 1, 0);
    fill_->addListener([this] {
      if (mounted()) setState();
    });
    if (unknown()) {
      loop_->forward();
    } else {
      target_ = share();
      fill_->setValue(target_);
    }
  }
  void didUpdateComponent(const VendrelProgressBar&) override {
    bool running = loop_->isAnimating();
    if (unknown() && !running) {
      loop_->setValue(0);
      loop_->forward();
    } else if (!unknown() && running) {
      loop_->stop();
      loop_->setValue(0);
    }
    if (!unknown() && share() != target_) animateFill();
  }
  void dispose() override {
    loop_.reset();
    fill_.reset();
  }

  ui::Child build(ui::BuildContext& context) override {
    const VendrelProgressBar& c = component();
    const Tokens& t = VendrelTheme::of(context);
    bool rtl = VendrelDirectionality::isRightToLeft(context);
    double height = t.lenOf(c.size == VendrelProgressBarSize::sm ? "0.375rem" : "0.625rem");
    ui::Color track = toUi(t.color("vendrel-segment-track"));
    ui::Color fill = toUi(t.color(fillToken(c.tone)));
    double radius = t.radius("full");
    bool endless = unknown();
    bool reduced = t.reducedMotion();
    double loop = loop_->value();
    double share = fill_->value();
    ui::Curve inOut = toUi(t.curve("vendrel-ease-in-out"));

    auto painter = [=](ui::Canvas& canvas, ui::Size size) {
      ui::Rect whole{0, 0, size.width, size.height};
      ui::Radius round = ui::Radius::all(std::min(radius, size.height / 2));
      canvas.fillRRect(whole, round, track);
      canvas.save();
      canvas.clipRRect(whole, round);
      if (!endless) {
        double w = size.width * std::clamp(share, 0.0, 1.0);
        if (w > 0) canvas.fillRRect({rtl ? size.width - w : 0, 0, w, size.height}, round, fill);
      } else if (reduced) {
        double wave = loop < 0.5 ? 2 * loop : 2 * (1 - loop);
        double p = ui::Curve::easeInOut().transform(wave);
        canvas.fillRect(whole, fill.withAlpha(fill.a * (0.3 + 0.4 * p)));
      } else {
        double bar = size.width * 0.4;
        double e = inOut.transform(loop);
        double shift = (e * 1.4 - 0.4) / 0.4 * bar;
        double left = rtl ? size.width - bar - shift : shift;
        canvas.fillRRect({left, 0, bar, size.height}, round, fill);
      }
      canvas.restore();
    };
    ui::SemanticsProperties props;
    props.container = true;
    props.role = ui::SemanticsRole::progressBar;
    props.label = c.label;
    if (!endless) {
      props.value = VendrelProgressBar::percentText(std::clamp(*c.value, 0.0, 100.0));
      props.minValue = "0";
      props.maxValue = "100";
    }
    return make<ui::Semantics>(
        props, make<ui::SizedBox>(std::nullopt, height, make<ui::CustomPaint>(painter, nullptr)));
  }

 private:
  bool unknown() const { return component().endless || !component().value; }
  double share() const { return std::clamp(component().value.value_or(0), 0.0, 100.0) / 100; }
  void animateFill() {
    target_ = share();
    const Tokens& t = VendrelTheme::of(context());
    ui::Micros d = toUi(t.duration("vendrel-duration-normal"));
    if (d <= 0)
      fill_->setValue(target_);
    else
      fill_->animateTo(target_, d, toUi(t.curve("vendrel-ease-out")));
  }

  std::unique_ptr<ui::AnimationController> loop_, fill_;
  double target_ = -1;
};

}  // namespace

std::string VendrelProgressBar::percentText(double value) {
  if (std::floor(value) == value && std::abs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::unique_ptr<ui::StateBase> VendrelProgressBar::createState() const {
  return std::make_unique<ProgressBarState>();
}

}  // namespace vendrel
