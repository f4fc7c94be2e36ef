#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/doviridaz/ui/thread/chat_scroll_controller.h"
#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace doviridaz {

// Wraps a reversed chat list: brings it back to where the user left it (waiting while rows load, giving up
// when the list stops growing), keeps that place in scroll memory, and shows the "Jump to the newest message"
// arrow with a count of incoming items that arrived since the newest end was last seen.
class JumpToLatest : public engine::ui::StatefulComponent {
 public:
  // `incoming(i)` is the identity of the i-th newest incoming item, none past the last.
  JumpToLatest(ChatScrollController& controller, std::string spot,
               std::function<std::optional<std::string>(int)> incoming, engine::ui::EdgeInsets padding,
               engine::ui::Child child)
      : controller(&controller),
        spot(std::move(spot)),
        incoming(std::move(incoming)),
        padding(padding),
        child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  ChatScrollController* controller;
  std::string spot;
  std::function<std::optional<std::string>(int)> incoming;
  engine::ui::EdgeInsets padding;
  engine::ui::Child child;

  // "820|zelko|100": width, theme preset and text size, under which a remembered offset holds.
  static std::string fitOf(double width, const std::string& preset, double textScale);
  // The badge's text: the count, "99+" from 100.
  static std::string badgeText(int count);
};

}  // namespace doviridaz
