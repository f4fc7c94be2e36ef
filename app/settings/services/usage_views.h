#pragma once

#include <optional>
#include <string>

#include "app/settings/services/analytics.h"
#include "engine/ui/component.h"

namespace services {

// Where a screen sits for usage analytics: the layer of its navigator, and whether it is that layer's
// first page. The shell puts one above each page of its three navigators.
class UsageLayerScope : public engine::ui::InheritedComponent {
 public:
  UsageLayerScope(UsageLayer layer, bool firstPage, bool current, engine::ui::Child child)
      : InheritedComponent(std::move(child)), layer(layer), firstPage(firstPage), current(current) {}
  bool updateShouldNotify(const InheritedComponent& old) const override {
    const auto& o = static_cast<const UsageLayerScope&>(old);
    return o.layer != layer || o.firstPage != firstPage || o.current != current;
  }
  UsageLayer layer;
  bool firstPage;
  bool current;
};

// Names the screen it wraps for usage analytics.
class UsageScreen : public engine::ui::StatefulComponent {
 public:
  UsageScreen(std::string name, engine::ui::Child child) : name(std::move(name)), child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::string name;
  engine::ui::Child child;
};

// A view whose label is worth recording with a press (when it is one of the app's own words).
class UsageLabeled {
 public:
  virtual ~UsageLabeled() = default;
  virtual std::string usageLabel() const = 0;
};

// Wraps a child under a usage label.
class UsageName : public engine::ui::StatelessComponent, public UsageLabeled {
 public:
  UsageName(std::string label, engine::ui::Child child) : label(std::move(label)), child(std::move(child)) {}
  engine::ui::Child build(engine::ui::BuildContext&) const override { return child; }
  std::string usageLabel() const override { return label; }
  std::string label;
  engine::ui::Child child;
};

// The type name of a view without namespaces and type arguments.
std::string usageTypeName(const engine::ui::Component& component);
// Views that only arrange, animate or wrap others and tell nothing about the screen.
bool isPlumbing(const engine::ui::Component& component);
// The pressed control's name: the nearest meaningful view type, "overlay" beyond an overlay or navigator.
std::string controlOf(engine::ui::BuildContext& pressed);
// The label worth recording: the pressable's own label or the nearest labelled view's, when it is one of
// the app's own words.
std::optional<std::string> labelOf(engine::ui::BuildContext& pressed, const Analytics& analytics);
// Makes the design system's presses reach the analytics.
void installPressHook(Analytics& analytics);

}  // namespace services
