#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/scheduler.h"

namespace vendrel {

namespace ui = engine::ui;

enum class VendrelToastTone { neutral, info, success, warning, danger };

// How long a toast of the tone stays up.
ui::Micros toastDuration(VendrelToastTone tone);

struct VendrelToastAction {
  std::string label;
  std::function<void()> onPressed;
};

class ToastProviderState;

// Shows toasts in the provider that made it.
class VendrelToastController {
 public:
  void toast(ui::Child content, std::optional<VendrelToastAction> action = std::nullopt,
             VendrelToastTone tone = VendrelToastTone::neutral);

 private:
  friend class ToastProviderState;
  explicit VendrelToastController(ToastProviderState* state) : state_(state) {}
  ToastProviderState* state_;
};

// Hosts the toasts of its subtree: one current toast at a time, each gone after its tone's time.
class VendrelToastProvider : public ui::StatefulComponent {
 public:
  explicit VendrelToastProvider(ui::Child child) : child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  ui::Child child;
};

// The look of one toast: surface, icon, message, action and dismiss buttons.
class VendrelToast : public ui::StatelessComponent {
 public:
  VendrelToast(VendrelToastTone tone, ui::Child content, ui::Child icon, std::optional<VendrelToastAction> action,
               std::function<void()> onDismiss)
      : tone(tone), content(std::move(content)), icon(std::move(icon)), action(std::move(action)),
        onDismiss(std::move(onDismiss)) {}
  ui::Child build(ui::BuildContext& context) const override;

  // The controller of the nearest provider; throws std::logic_error without one.
  static VendrelToastController& of(ui::BuildContext& context);

  VendrelToastTone tone;
  ui::Child content;
  ui::Child icon;
  std::optional<VendrelToastAction> action;
  std::function<void()> onDismiss;
  std::string dismissLabel = "Dismiss";
};

}  // namespace vendrel
