#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "engine/ui/gesture_arena.h"
#include "engine/ui/scheduler.h"

namespace engine::ui {

class UiRoot;

inline constexpr double kTouchSlop = 18;       // movement that turns a touch press into a drag
inline constexpr double kMouseDragSlop = 2;    // the same for a mouse, which is precise
inline constexpr Micros kLongPressTimeout = ms(500);
inline constexpr Micros kDoubleTapTimeout = ms(300);
inline constexpr double kDoubleTapSlop = 100;

struct TapDetails {
  Offset globalPosition, localPosition;
  PointerKind kind = PointerKind::mouse;
  int modifiers = 0;
};

// Watches pointers that went down on its component and enters the arena for each.
class GestureRecognizer : public ArenaMember {
 public:
  explicit GestureRecognizer(UiRoot& root) : root_(root) {}
  ~GestureRecognizer() override;
  // Buttons this recogniser listens to.
  int buttons = kPrimaryButton;
  virtual bool accepts(const PointerEvent& down) const { return (down.buttons & buttons) != 0; }
  virtual void addPointer(const PointerEvent& down) = 0;

 protected:
  void track(const PointerEvent& down);
  void stopTracking(int pointer);
  void stopAll();
  void resolveAll(bool accept);
  virtual void handleEvent(const PointerEvent& e) = 0;
  Offset local(Offset global) const { return toLocal_.apply(global); }
  UiRoot& root_;
  std::map<int, int> routes_;  // pointer -> route id
  std::set<int> arenas_;       // pointers whose arena it is in
  Matrix toLocal_;
};

class TapRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void(const TapDetails&)> onTapDown, onTapUp;
  std::function<void()> onTap, onTapCancel;
  void addPointer(const PointerEvent& down) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void handleEvent(const PointerEvent& e) override;
  void finish();
  void reset();
  int pointer_ = -1;
  bool won_ = false, up_ = false;
  TapDetails down_, upAt_;
};

class DoubleTapRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void()> onDoubleTap;
  void addPointer(const PointerEvent& down) override;
  void acceptGesture(int) override {}
  void rejectGesture(int pointer) override;

 private:
  void handleEvent(const PointerEvent& e) override;
  void reset();
  int first_ = -1, second_ = -1;
  bool firstUp_ = false;
  Offset firstAt_, downAt_;
  Timer timer_;
};

class LongPressRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void(const TapDetails&)> onLongPress;
  std::function<void()> onLongPressUp;
  // A held mouse button may be meant as the start of a drag: text selection listens to touch only.
  bool byMouse = true;
  bool accepts(const PointerEvent& down) const override {
    return GestureRecognizer::accepts(down) && (byMouse || down.kind != PointerKind::mouse);
  }
  void addPointer(const PointerEvent& down) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void handleEvent(const PointerEvent& e) override;
  void reset();
  int pointer_ = -1;
  bool won_ = false;
  TapDetails down_;
  Timer timer_;
};

enum class DragAxis { free, horizontal, vertical };

struct DragUpdate {
  Offset delta, globalPosition, localPosition;
};

class DragRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  DragAxis axis = DragAxis::free;
  std::function<void(const TapDetails&)> onStart;
  std::function<void(const DragUpdate&)> onUpdate;
  std::function<void(Offset velocity)> onEnd;
  std::function<void()> onCancel;
  void addPointer(const PointerEvent& down) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void handleEvent(const PointerEvent& e) override;
  Offset along(Offset d) const;
  void reset();
  int pointer_ = -1;
  bool won_ = false;
  PointerKind kind_ = PointerKind::mouse;
  Offset start_, pending_, last_;
  std::deque<std::pair<Micros, Offset>> samples_;
};

struct ScaleUpdate {
  double scale = 1;
  Offset focalPoint, localFocalPoint;
};

// Two or more pointers pinching (and one pointer panning) on the same component.
class ScaleRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::function<void(Offset focal)> onStart;
  std::function<void(const ScaleUpdate&)> onUpdate;
  std::function<void()> onEnd;
  void addPointer(const PointerEvent& down) override;
  void acceptGesture(int pointer) override;
  void rejectGesture(int pointer) override;

 private:
  void handleEvent(const PointerEvent& e) override;
  void rebase();
  Offset focal() const;
  double span(Offset f) const;
  std::map<int, Offset> points_;
  bool won_ = false;
  Offset startFocal_;
  double startSpan_ = 0, baseScale_ = 1, scale_ = 1;
};

}  // namespace engine::ui
