#pragma once

// A small look at one conversation as it will appear: its background, a bubble from the other side and one
// of the user's own in the bubble colour it wears.

#include <string>

#include "app/looks/chat_background.h"
#include "engine/ui/component.h"

namespace doviridaz {

class BackgroundPreview : public engine::ui::StatelessComponent {
 public:
  BackgroundPreview(looks::ChatBackground background, std::string bubble)
      : background(std::move(background)), bubble(std::move(bubble)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  looks::ChatBackground background;
  std::string bubble;
  double height = 112;
};

}  // namespace doviridaz
