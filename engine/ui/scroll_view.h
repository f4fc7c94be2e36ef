#pragma once

#include <functional>
#include <map>

#include "engine/ui/component.h"
#include "engine/ui/layout.h"

namespace engine::ui {

// The offset of a scroll view, shared with whoever moves it.
class ScrollController {
 public:
  double offset() const { return offset_; }
  double maxExtent() const { return max_; }
  double viewport() const { return viewport_; }
  void jumpTo(double offset);
  void scrollBy(double delta) { jumpTo(offset_ + delta); }
  int addListener(std::function<void()> fn);
  void removeListener(int id);
  // Set by the viewport at layout.
  void setExtents(double max, double viewport);

 private:
  void notify();
  double offset_ = 0, max_ = kInfinity, viewport_ = 0;
  std::map<int, std::function<void()>> listeners_;
  int next_ = 1;
};

// Scrolls one child along an axis with the wheel or a drag; the child gets unbounded room on that axis.
class ScrollView : public StatefulComponent {
 public:
  ScrollView(Child child, ScrollController* controller = nullptr, Axis axis = Axis::vertical)
      : child(std::move(child)), controller(controller), axis(axis) {}
  std::unique_ptr<StateBase> createState() const override;
  Child child;
  ScrollController* controller;
  Axis axis;
  // As small as the child where the constraints allow, instead of as large as they allow; scrolls only
  // once the child is larger than the room there is.
  bool shrinkWrap = false;
};

}  // namespace engine::ui
