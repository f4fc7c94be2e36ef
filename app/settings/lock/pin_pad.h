#pragma once

#include <functional>
#include <string>

#include "engine/ui/component.h"

namespace settings {

// The one way a PIN is typed: dots that fill as digits are typed, ten keys with delete and a free
// corner, and one button that hands 4 to 8 digits to the owner. Digits, Backspace and Enter work from
// the keyboard too. It knows nothing of locks; owners show results and disable it while they check.
class PinPad : public engine::ui::StatefulComponent {
 public:
  PinPad(std::function<void(std::string)> onPin, bool enabled, std::string label, std::string icon,
         engine::ui::Child extra = nullptr)
      : onPin(std::move(onPin)),
        enabled(enabled),
        label(std::move(label)),
        icon(std::move(icon)),
        extra(std::move(extra)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::function<void(std::string)> onPin;
  bool enabled;
  std::string label;
  std::string icon;
  engine::ui::Child extra;

  static constexpr std::size_t kMostDigits = 8;
};

// What the dots say to assistive technology: "1 digit typed", "0 digits typed".
std::string pinDotsLabel(std::size_t typed);

}  // namespace settings
