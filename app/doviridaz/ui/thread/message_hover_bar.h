#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/component.h"

namespace doviridaz {

// On the desktop, a small bar of quick actions over a message row while the mouse rests on it: quick
// reactions, Reply, Reply in thread, Edit and More. It comes up 500 ms after a mouse enters the row, stays
// while the pointer moves onto it, and goes 120 ms after the pointer has left both. It is drawn in the app's
// overlay, on the top edge of the row's `MessageHoverAnchor` (the bubble), on the side facing the middle of
// the conversation, and moves inwards over the bubble when there is no room.
class MessageHoverBar : public engine::ui::StatefulComponent {
 public:
  MessageHoverBar(engine::ui::Child child, std::function<void()> onMore)
      : child(std::move(child)), onMore(std::move(onMore)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  engine::ui::Child child;
  std::function<void()> onMore;
  std::vector<std::string> reactions;
  std::function<void(const std::string&)> onReact;  // without it no reaction buttons
  std::function<void()> onReply, onThread, onEdit;  // absent: no button
  bool enabled = true;

  // The bar's width as placement counts it: the buttons at "1.75rem", the inner margin and the border.
  static double widthFor(int buttons, double button, double space1) { return buttons * button + space1 + 2; }
};

// Marks the part of a message row the hover bar is placed against.
class MessageHoverAnchor : public engine::ui::StatefulComponent {
 public:
  MessageHoverAnchor(bool mine, engine::ui::Child child) : mine(mine), child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  bool mine;
  engine::ui::Child child;
};

// Where the bar goes against a bubble: its left edge and whether it was turned inwards.
struct HoverPlace {
  double left = 0;
  bool inwards = false;
};
// `right`: the bar sits on the bubble's right side. Rectangles are in the overlay's coordinates.
HoverPlace hoverPlace(bool right, double bubbleLeft, double bubbleRight, double rowLeft, double rowRight,
                      double barWidth, double fitWidth, double gap, double margin);

}  // namespace doviridaz
