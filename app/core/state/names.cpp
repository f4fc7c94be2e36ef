#include "app/core/state/names.h"

#include "base/text.h"

namespace core {

std::string bareName(std::string_view username) {
  std::string_view name = base::trimmed(username);
  while (!name.empty() && name.front() == '@')
    name.remove_prefix(1);
  return std::string(base::trimmed(name));
}

std::string toString(NameStyle style) {
  switch (style) {
    case NameStyle::gradient:
      return "NameStyle.gradient";
    case NameStyle::shader:
      return "NameStyle.shader";
    case NameStyle::texture:
      return "NameStyle.texture";
    case NameStyle::thruster:
      return "NameStyle.thruster";
    case NameStyle::glow:
      return "NameStyle.glow";
    case NameStyle::shimmer:
      return "NameStyle.shimmer";
    case NameStyle::rainbow:
      return "NameStyle.rainbow";
    case NameStyle::frame:
      return "NameStyle.frame";
  }
  return "NameStyle.gradient";
}

std::string UsageName::nearest(const engine::ui::Element& tapped) {
  for (const engine::ui::Element* e = &tapped; e; e = e->parent()) {
    if (auto* marker = dynamic_cast<const UsageName*>(&e->component())) return marker->name;
  }
  return {};
}

}  // namespace core
