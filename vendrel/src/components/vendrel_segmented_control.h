#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/render_component.h"
#include "vendrel/src/haptics/haptics.h"

namespace vendrel {

namespace ui = engine::ui;

struct VendrelSegmentedOption {
  std::string value;
  ui::Child label;  // usually a text; drawn in the segment's style
};

enum class VendrelSegmentedSize { sm, md, lg };

// A row of equal segments of which one is picked. Controlled: a pick is reported and the thumb slides
// under the new segment when the owner passes its value back. One tab stop; arrow keys move the pick.
class VendrelSegmentedControl : public ui::StatefulComponent {
 public:
  VendrelSegmentedControl(std::vector<VendrelSegmentedOption> options, std::optional<std::string> value,
                          std::function<void(const std::string&)> onChanged)
      : options(std::move(options)), value(std::move(value)), onChanged(std::move(onChanged)) {}
  std::unique_ptr<ui::StateBase> createState() const override;

  std::vector<VendrelSegmentedOption> options;
  std::optional<std::string> value;  // one that matches no option picks nothing
  std::function<void(const std::string&)> onChanged;
  VendrelSegmentedSize size = VendrelSegmentedSize::md;
  bool fill = false;
  SpringPreset spring = Spring::snappy;
  std::optional<std::string> label;
};

// Children side by side, all as wide as the widest (fill: sharing the whole width equally), as tall as
// the tallest.
class EqualRow : public ui::RenderComponent {
 public:
  EqualRow(bool fill, bool rtl, ui::Children children)
      : RenderComponent(std::move(children)), fill(fill), rtl(rtl) {}
  bool fill;
  bool rtl;  // the first child at the right
  ui::Size layout(ui::RenderElement& self, const ui::Constraints& c) const override;
};

}  // namespace vendrel
