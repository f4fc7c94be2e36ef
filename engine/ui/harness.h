#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/ui/element.h"
#include "engine/ui/host.h"
#include "engine/ui/ui_root.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine::ui {

// Elements found in the tree of a harness.
class Finder {
 public:
  std::vector<Element*> elements;
  size_t size() const { return elements.size(); }
  bool found() const { return !elements.empty(); }
  Element& first() const;
  Rect rect() const { return first().globalRect(); }
  Offset center() const { return rect().center(); }
  template <typename S>
  S& state() const {
    return dynamic_cast<S&>(dynamic_cast<StatefulElement&>(first()).state());
  }
};

// Runs a component tree without a display: frames are pumped by hand, time moves only when the test
// moves it, input is synthesised, and a frame can be written to PNG.
class Harness {
 public:
  explicit Harness(Size size = {800, 600}, double devicePixelRatio = 1);
  ~Harness();

  UiRoot& root() { return *root_; }
  ManualClock& clock() { return clock_; }
  HeadlessHost& host() { return host_; }

  void pump(Child app);
  // Fires due timers and draws one frame.
  void pump();
  // Moves the clock in frame-sized steps, firing timers and drawing a frame at each step.
  void advance(Micros duration, Micros step = ms(16));
  // Draws frames until nothing asks for another (bounded).
  void settle();
  void resize(Size size, double devicePixelRatio = 1);

  Finder byKey(const Key& key);
  Finder byText(const std::string& text);
  Finder byType(const std::type_info& type);
  template <typename T>
  Finder byType() {
    return byType(typeid(T));
  }

  void tap(Offset at, int buttons = kPrimaryButton, int modifiers = 0);
  void tap(const Finder& f) { tap(f.center()); }
  void longPress(Offset at);
  void drag(Offset from, Offset delta, int steps = 8, PointerKind kind = PointerKind::mouse);
  void hover(Offset at);
  void scroll(Offset at, double dy);
  // Presses, moves and releases a pointer without pumping (to build gestures of several pointers).
  int down(Offset at, PointerKind kind = PointerKind::touch, int buttons = kPrimaryButton);
  void move(int pointer, Offset to, PointerKind kind = PointerKind::touch);
  void up(int pointer, PointerKind kind = PointerKind::touch);
  void key(std::uint32_t key, int modifiers = 0, const std::string& text = {});
  void typeText(const std::string& text);

  cairo_surface_t* surface() const { return surface_; }
  bool writePng(const std::string& path) const;

 private:
  void send(PointerEvent e);
  ManualClock clock_;
  HeadlessHost host_;
  std::unique_ptr<UiRoot> root_;
  cairo_surface_t* surface_ = nullptr;
  int nextPointer_ = 1;
  std::map<int, Offset> lastPosition_;
};

}  // namespace engine::ui
