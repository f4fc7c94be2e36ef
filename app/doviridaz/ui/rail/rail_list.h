#pragma once

// What the chat rail reads of the message list it lies over and how it moves it. The chat screens' list
// (`ChatRows` with its `ChatScrollController`) answers through `ChatRowsRailList`; tests give their own.

#include <optional>
#include <utility>

namespace doviridaz {

class RailList {
 public:
  virtual ~RailList() = default;
  // The rows are laid out and can be asked and moved.
  virtual bool attached() const = 0;
  virtual bool hasPosition() const = 0;
  virtual double pixels() const = 0;
  virtual std::optional<double> maxExtent() const = 0;
  virtual double viewport() const = 0;
  virtual bool scrolling() const = 0;
  // The fractional rows at the newest and the oldest edge of the viewport, none before the first layout.
  virtual std::optional<std::pair<double, double>> visibleRows() const = 0;
  // The scroll offset that puts `point` (0 newest edge .. 1 oldest edge) of `row` at the viewport's middle.
  virtual double placeOf(int row, double point) const = 0;
  virtual void hold(int row, double shift, double point) = 0;
  virtual bool holdsAnchor() const = 0;
  // The anchor the rows keep by themselves (not one the rail set).
  virtual bool selfAnchored() const = 0;
  virtual bool strayed() const = 0;
  virtual void release() = 0;
  // A wheel or finger movement given to the list (positive moves towards older rows).
  virtual void scrollBy(double delta) = 0;
  // Stops a fling.
  virtual void stop() = 0;
};

}  // namespace doviridaz
