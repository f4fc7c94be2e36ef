#pragma once

#include "engine/ui/component.h"
#include "vendrel/src/tokens/color.h"

namespace core {

// The style the system's status and navigation bars take over the app.
struct SystemBarsStyle {
  bool lightIcons = false;  // light icons over a dark app
  vendrel::Color statusBar{0, 0, 0, 0};
  vendrel::Color navigationBar{0, 0, 0, 0};
  bool operator==(const SystemBarsStyle&) const = default;
};

// Where the system bars read their style, for a platform that draws bars over the app.
class SystemBarsAnnotation : public engine::ui::InheritedComponent {
 public:
  SystemBarsAnnotation(SystemBarsStyle style, engine::ui::Child child)
      : InheritedComponent(std::move(child)), style(style) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    return !(static_cast<const SystemBarsAnnotation&>(old).style == style);
  }
  SystemBarsStyle style;
};

// Transparent system bars whose icons stay readable on the app's theme.
class SystemBars : public engine::ui::StatelessComponent {
 public:
  explicit SystemBars(engine::ui::Child child) : child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;
  engine::ui::Child child;
};

}  // namespace core
