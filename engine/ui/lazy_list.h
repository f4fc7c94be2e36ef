#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/ui/component.h"
#include "engine/ui/element.h"

namespace engine::ui {

// A run of rows in a lazy list: a builder for `count` rows, or one fixed box.
struct Sliver {
  int count = 0;
  std::function<Child(int index)> builder;
  static Sliver list(int count, std::function<Child(int)> builder) { return {count, std::move(builder)}; }
  static Sliver box(Child child) {
    return {1, [child](int) { return child; }};
  }
};

class LazyListElement;

// Where a lazy list stands: one row (the anchor) and where its top is in the viewport. Rows above the
// anchor may change height without moving it, which a pixel offset from the top could not promise.
class ListController {
 public:
  ListController() = default;
  ~ListController();
  ListController(const ListController&) = delete;
  ListController& operator=(const ListController&) = delete;
  int anchorIndex() const { return anchor_; }
  double anchorOffset() const { return anchorOffset_; }
  double cacheExtent = 250;  // rows this far outside the viewport are kept laid out
  void scrollBy(double delta);
  void jumpTo(int index, double offset = 0);
  // Makes the row at this viewport position the anchor (the row under the pointer), keeping it where it is.
  void anchorAt(double y);
  int firstVisible() const { return firstVisible_; }
  int lastVisible() const { return lastVisible_; }
  int builtCount() const;
  // Content above the viewport, estimated from the rows laid out so far.
  double approximateOffset() const { return approxOffset_; }
  int addListener(std::function<void()> fn);
  void removeListener(int id);

 private:
  friend class LazyListElement;
  void changed();
  int anchor_ = 0;
  double anchorOffset_ = 0;
  int firstVisible_ = -1, lastVisible_ = -1;
  double approxOffset_ = 0;
  LazyListElement* element_ = nullptr;
  std::map<int, std::function<void()>> listeners_;
  int next_ = 1;
};

// A vertical list built from slivers that builds and lays out only the rows near the viewport.
class LazyList : public Component {
 public:
  LazyList(ListController& controller, std::vector<Sliver> slivers) : controller(&controller), slivers(std::move(slivers)) {}
  std::unique_ptr<Element> createElement() const override;
  ListController* controller;
  std::vector<Sliver> slivers;
  int count() const;
  Child build(int index) const;
};

class LazyListElement : public Element {
 public:
  using Element::Element;
  void visitChildren(const std::function<void(Element&)>& fn) override;
  void mount(Element* parent, UiRoot* root) override;
  void update(Child component) override;
  void unmount() override;
  void deactivate() override;
  std::unique_ptr<Element> takeChild(Element* child) override;
  void paint(Canvas& canvas, Offset origin) override;
  bool hitTest(HitTestResult& result, Offset local) override;
  void handlePointer(const PointerEvent& e) override;
  bool handleScroll(const PointerEvent& e) override;
  bool showsChild(const Element& child) const override;
  void anchorAt(double y);
  int builtCount() const { return static_cast<int>(rows_.size()); }
  void controllerGone() { attached_ = nullptr; }

 protected:
  Size performLayout(const Constraints& c) override;

 private:
  const LazyList& list() const { return static_cast<const LazyList&>(*component_); }
  double layRow(int i, double width);
  void attachController();
  std::map<int, std::unique_ptr<Element>> rows_;
  bool rebuildRows_ = false;
  int listener_ = 0;
  ListController* attached_ = nullptr;
};

}  // namespace engine::ui
