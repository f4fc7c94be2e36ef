#pragma once

// The short action rows above the conversation list ("Mark all read", "My files", plugin actions): an icon,
// a label and an optional count pill. Without an action the row is dimmed and inert.

#include <functional>
#include <string>

#include "engine/ui/component.h"

namespace doviridaz {

class QuickRow : public engine::ui::StatelessComponent {
 public:
  QuickRow(std::string icon, std::string label, std::function<void()> onTap = {}, int count = 0)
      : icon(std::move(icon)), label(std::move(label)), onTap(std::move(onTap)), count(count) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  std::string icon;
  std::string label;
  std::function<void()> onTap;
  int count = 0;

  // What a screen reader hears: the label, and the unread count when there is one.
  static std::string spoken(const std::string& label, int count);
  // The pill's text: the count, or "99+" above 99.
  static std::string pill(int count);
};

}  // namespace doviridaz
