#pragma once

#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/scheduler.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelProgressBarSize { sm, md };
enum class VendrelProgressBarTone { accent, success, warning, danger };

// A thin bar: the share done, filling with motion, or an endless sliding bar when the share is unknown.
class VendrelProgressBar : public ui::StatefulComponent {
 public:
  VendrelProgressBar(std::optional<double> value, std::string label)
      : value(value), label(std::move(label)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  static constexpr ui::Micros kLoop = 1'400'000;
  // A percentage as screen readers hear it: whole numbers without decimals, others in shortest form.
  static std::string percentText(double value);

  std::optional<double> value;  // percent; none: endless
  bool endless = false;
  VendrelProgressBarSize size = VendrelProgressBarSize::sm;
  VendrelProgressBarTone tone = VendrelProgressBarTone::accent;
  std::string label;
};

}  // namespace vendrel
