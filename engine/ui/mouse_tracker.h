#pragma once

#include <optional>
#include <vector>

#include "engine/ui/events.h"
#include "engine/ui/host.h"

namespace engine::ui {

class Element;
class UiRoot;

// Which hover regions the mouse is over; tells them when it enters and leaves, and sets the cursor.
// Checked on every mouse move and after every frame, since layout can move regions under a still mouse.
class MouseTracker {
 public:
  explicit MouseTracker(UiRoot& root) : root_(root) {}
  void moved(const PointerEvent& e);
  void exited();
  void afterFrame();
  void forget(Element* e);
  std::optional<Offset> position() const { return position_; }

 private:
  void update(const PointerEvent* hover);
  UiRoot& root_;
  std::optional<Offset> position_;
  std::vector<Element*> regions_;
  Cursor cursor_ = Cursor::basic;
};

}  // namespace engine::ui
