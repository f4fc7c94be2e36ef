#pragma once

// A list row that slides aside under a horizontal swipe and shows, one after the other as it goes further,
// its archive action, its second action and "Delete"; letting go runs the one reached and the row slides
// back. Inert while not enabled (the list is selecting). The row's menu offers the same actions to the
// keyboard.

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/geometry.h"

namespace doviridaz {

struct SwipeAction {
  std::string label;
  std::string icon;
  std::function<void()> run;
};

// Which action a swipe of `distance` pixels reaches on a row `width` wide: 0 the archive action, 1 the second
// action, 2 "Delete"; none short of the first.
std::optional<int> swipeReach(double distance, double width);

class SwipeActions : public engine::ui::StatefulComponent {
 public:
  SwipeActions(engine::ui::Child child, SwipeAction archive, SwipeAction second,
               std::function<void()> onDelete)
      : child(std::move(child)),
        archive(std::move(archive)),
        second(std::move(second)),
        onDelete(std::move(onDelete)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  engine::ui::Child child;
  SwipeAction archive;
  SwipeAction second;
  std::function<void()> onDelete;
  bool enabled = true;
  // The swipe frame: where the coloured ground lies within the row and how round it is.
  engine::ui::EdgeInsets inset;
  double radius = 0;
};

}  // namespace doviridaz
