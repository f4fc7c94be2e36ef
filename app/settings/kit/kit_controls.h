#pragma once

#include <functional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/focus.h"

namespace settings {

// An on/off switch showing `value`; without onChanged it cannot be turned. Stands in for the design system's
// switch until the kit's own arrives, with the same shape of use.
class KitSwitch : public engine::ui::StatelessComponent {
 public:
  KitSwitch(bool value, std::function<void(bool)> onChanged, std::string label)
      : value(value), onChanged(std::move(onChanged)), label(std::move(label)) {}
  bool value;
  std::function<void(bool)> onChanged;
  std::string label;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// A one-line search field with a magnifier and a placeholder that is also its accessible name. Stands in
// for the design system's search field until the kit's own arrives.
class KitSearchField : public engine::ui::StatelessComponent {
 public:
  KitSearchField(engine::ui::TextEditingController& controller, engine::ui::FocusNode& focus,
                 std::string placeholder, std::function<void(const std::string&)> onChanged)
      : controller(&controller),
        focus(&focus),
        placeholder(std::move(placeholder)),
        onChanged(std::move(onChanged)) {}
  engine::ui::TextEditingController* controller;
  engine::ui::FocusNode* focus;
  std::string placeholder;
  std::function<void(const std::string&)> onChanged;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

// The round pick mark of a one-of-many choice.
class Pick : public engine::ui::StatefulComponent {
 public:
  Pick(bool chosen, std::string label, std::function<void()> onPick, bool disabled = false)
      : chosen(chosen), label(std::move(label)), onPick(std::move(onPick)), disabled(disabled) {}
  bool chosen;
  std::string label;
  std::function<void()> onPick;
  bool disabled;
  std::unique_ptr<engine::ui::StateBase> createState() const override;
};

// A horizontal slider from 0 to `max`, moved by dragging, tapping or the arrow keys.
class KitSlider : public engine::ui::StatelessComponent {
 public:
  KitSlider(double value, double max, std::function<void(double)> onChanged, std::string label)
      : value(value), max(max), onChanged(std::move(onChanged)), label(std::move(label)) {}
  double value;
  double max;
  std::function<void(double)> onChanged;
  std::string label;
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
};

}  // namespace settings
