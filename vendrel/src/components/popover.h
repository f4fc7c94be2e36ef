#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/focus.h"
#include "engine/ui/layout.h"
#include "vendrel/src/components/vendrel_anchor.h"
#include "vendrel/src/logic/anchored_position.h"
#include "vendrel/src/tokens/tokens.h"

namespace vendrel {

namespace ui = engine::ui;

// Keeps a panel in the top-level overlay while it is open or fading out, placed against its anchor;
// closes it on a press outside and routes the back action to the panel opened last.
class VendrelAnchoredLayer : public ui::StatefulComponent {
 public:
  using PanelBuilder = std::function<ui::Child(ui::BuildContext&, const std::optional<AnchoredPosition>&)>;
  VendrelAnchoredLayer(bool open, PanelBuilder panelBuilder, ui::Child child)
      : open(open), panelBuilder(std::move(panelBuilder)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  // The opacity of the enclosing presence, 1 without one.
  static double opacityOf(ui::BuildContext& context);

  bool open;
  std::shared_ptr<const VendrelAnchor> anchor;  // none: the child
  Placement placement = Placement::bottom;
  double gap = 12;
  ui::Constraints constraints;
  VendrelLayerStack* layers = nullptr;
  bool fade = true;
  std::function<void()> onDismiss;
  std::function<void()> onBack;
  PanelBuilder panelBuilder;
  ui::Child child;
};

// The motion of appearing and disappearing panels.
MotionTiming panelTransition(const Tokens& tokens);

// Handed to trigger builders.
struct VendrelTrigger {
  std::function<void()> toggle;
};

enum class PopoverOpenOn { hover, press };

// A trigger that opens a dialog-like panel with an arrow pointing at it.
class VendrelPopover : public ui::StatefulComponent {
 public:
  using TriggerBuilder = std::function<ui::Child(ui::BuildContext&, const VendrelTrigger&)>;
  VendrelPopover(TriggerBuilder trigger, std::string label, ui::Child child)
      : trigger(std::move(trigger)), label(std::move(label)), child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  TriggerBuilder trigger;
  Placement placement = Placement::bottom;
  std::optional<bool> open;  // given: the owner controls it
  std::function<void(bool)> onOpenChange;
  PopoverOpenOn openOn = PopoverOpenOn::press;
  std::string label;
  std::optional<double> minWidth;
  std::optional<double> maxWidth;
  ui::EdgeInsets padding = ui::EdgeInsets::all(12);
  ui::Child child;
};

}  // namespace vendrel
