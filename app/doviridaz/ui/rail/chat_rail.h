#pragma once

#include <string>
#include <vector>

#include "app/doviridaz/ui/rail/rail_ticks.h"
#include "app/doviridaz/ui/thread/chat_scroll_controller.h"
#include "engine/ui/component.h"

namespace doviridaz {

// Lays the chat rail over the right edge of a long conversation's message list: a map of ticks that swells
// under the pointer, jumps to a message on a tap, scrubs the history while gripped (a mouse press, or a
// finger resting 300 ms) and scrolls the list with the wheel. `child` is the reversed message list that
// `controller` drives; `marks` are its message rows, newest first, starting `leading` rows up; `spot` names
// the conversation. The hosts keep 38 pixels free at the end side of their rows.
class ChatRail : public engine::ui::StatefulComponent {
 public:
  ChatRail(ChatScrollController& controller, std::vector<RailMark> marks, std::string spot,
           engine::ui::Child child, int leading = 0)
      : controller(&controller),
        marks(std::move(marks)),
        spot(std::move(spot)),
        child(std::move(child)),
        leading(leading) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  ChatScrollController* controller;
  std::vector<RailMark> marks;
  std::string spot;
  engine::ui::Child child;
  int leading;
};

}  // namespace doviridaz
