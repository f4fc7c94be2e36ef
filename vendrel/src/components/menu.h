#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "vendrel/src/components/popover.h"

namespace vendrel {

namespace ui = engine::ui;

struct VendrelMenuStyle {
  double minWidth = 0;
  double maxWidth = 0;
  std::optional<double> maxHeight;
  bool operator==(const VendrelMenuStyle&) const = default;
};

ui::Constraints menuConstraints(const VendrelMenuStyle& style);

// A drop-down menu of rows, labels and separators next to its trigger, driven by pointer and keyboard.
// Always controlled: it shows `open` and asks for changes through onOpenChange.
class VendrelMenu : public ui::StatefulComponent {
 public:
  VendrelMenu(VendrelPopover::TriggerBuilder trigger, bool open, std::function<void(bool)> onOpenChange,
              std::string label, VendrelMenuStyle style, ui::Children items)
      : trigger(std::move(trigger)), open(open), onOpenChange(std::move(onOpenChange)), label(std::move(label)),
        style(style), items(std::move(items)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  VendrelPopover::TriggerBuilder trigger;
  std::shared_ptr<const VendrelAnchor> anchor;
  Placement placement = Placement::bottomStart;
  bool open;
  std::function<void(bool)> onOpenChange;
  std::string label;
  VendrelMenuStyle style;
  ui::Children items;
};

// A choosable row.
class VendrelMenuItem : public ui::StatelessComponent {
 public:
  VendrelMenuItem(ui::Child leading, ui::Child label, std::function<void()> onSelect)
      : leading(std::move(leading)), label(std::move(label)), onSelect(std::move(onSelect)) {}
  ui::Child build(ui::BuildContext& context) const override;
  ui::Child leading;
  ui::Child label;
  ui::Child trailing;
  std::function<void()> onSelect;
  bool closeOnSelect = true;
  std::optional<std::string> semanticLabel;
};

// A section heading, shown upper-cased.
class VendrelMenuLabel : public ui::StatelessComponent {
 public:
  explicit VendrelMenuLabel(std::string text) : text(std::move(text)) {}
  ui::Child build(ui::BuildContext& context) const override;
  std::string text;
};

// A thin rule between groups of rows.
class VendrelMenuSeparator : public ui::StatelessComponent {
 public:
  ui::Child build(ui::BuildContext& context) const override;
};

}  // namespace vendrel
