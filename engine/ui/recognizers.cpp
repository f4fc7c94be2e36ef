#include "engine/ui/recognizers.h"

#include "engine/ui/ui_root.h"

namespace engine::ui {

GestureRecognizer::~GestureRecognizer() {
  root_.arena().forget(this);
  stopAll();
}

void GestureRecognizer::track(const PointerEvent& down) {
  toLocal_ = down.toLocal;
  int p = down.pointer;
  if (!routes_.count(p)) routes_[p] = root_.router().addRoute(p, [this](const PointerEvent& e) { handleEvent(e); });
  arenas_.insert(p);
  root_.arena().add(p, this);
}

void GestureRecognizer::stopTracking(int pointer) {
  auto it = routes_.find(pointer);
  if (it == routes_.end()) return;
  root_.router().removeRoute(pointer, it->second);
  routes_.erase(it);
}

void GestureRecognizer::stopAll() {
  auto copy = routes_;
  for (auto& [p, id] : copy) stopTracking(p);
}

void GestureRecognizer::resolveAll(bool accept) {
  auto copy = arenas_;
  for (int p : copy) root_.arena().resolve(p, this, accept);
}

// ---- Tap

void TapRecognizer::addPointer(const PointerEvent& down) {
  if (pointer_ >= 0) return;
  pointer_ = down.pointer;
  track(down);
  down_ = {down.position, down.localPosition, down.kind, down.modifiers};
  if (onTapDown) onTapDown(down_);
}

void TapRecognizer::handleEvent(const PointerEvent& e) {
  if (e.pointer != pointer_) return;
  if (e.type == PointerType::move && (e.position - down_.globalPosition).distance() > kTouchSlop) {
    resolveAll(false);
  } else if (e.type == PointerType::up) {
    up_ = true;
    upAt_ = {e.position, local(e.position), e.kind, down_.modifiers};
    stopTracking(e.pointer);
    if (won_) finish();
  } else if (e.type == PointerType::cancel) {
    resolveAll(false);
  }
}

void TapRecognizer::acceptGesture(int pointer) {
  arenas_.erase(pointer);
  won_ = true;
  if (up_) finish();
}

void TapRecognizer::rejectGesture(int pointer) {
  arenas_.erase(pointer);
  bool wasActive = pointer_ >= 0;
  reset();
  if (wasActive && onTapCancel) onTapCancel();
}

void TapRecognizer::finish() {
  TapDetails at = upAt_;
  reset();
  if (onTapUp) onTapUp(at);
  if (onTap) onTap();
}

void TapRecognizer::reset() {
  stopAll();
  pointer_ = -1;
  won_ = up_ = false;
}

// ---- Double tap

void DoubleTapRecognizer::addPointer(const PointerEvent& down) {
  if (first_ >= 0 && firstUp_) {
    if (second_ >= 0 || (down.position - firstAt_).distance() > kDoubleTapSlop) return;
    second_ = down.pointer;
  } else if (first_ < 0) {
    first_ = down.pointer;
  } else {
    return;
  }
  downAt_ = down.position;
  track(down);
}

void DoubleTapRecognizer::handleEvent(const PointerEvent& e) {
  if (e.type == PointerType::move && (e.position - downAt_).distance() > kTouchSlop) {
    reset();
  } else if (e.type == PointerType::cancel) {
    reset();
  } else if (e.type == PointerType::up) {
    stopTracking(e.pointer);
    if (e.pointer == first_ && second_ < 0) {
      // Keep the first tap's arena open: a lone tap must not win before the second one had its chance.
      firstUp_ = true;
      firstAt_ = e.position;
      root_.arena().hold(first_);
      timer_.start(root_.scheduler(), kDoubleTapTimeout, [this] { reset(); });
    } else if (e.pointer == second_) {
      timer_.cancel();
      int first = first_;
      resolveAll(true);
      root_.arena().release(first);
      arenas_.clear();
      first_ = second_ = -1;
      firstUp_ = false;
      if (onDoubleTap) onDoubleTap();
    }
  }
}

void DoubleTapRecognizer::rejectGesture(int pointer) {
  arenas_.erase(pointer);
  if (pointer == first_ || pointer == second_) reset();
}

void DoubleTapRecognizer::reset() {
  timer_.cancel();
  int first = first_;
  bool held = firstUp_;
  first_ = second_ = -1;
  firstUp_ = false;
  stopAll();
  auto pending = arenas_;
  arenas_.clear();
  for (int p : pending) root_.arena().resolve(p, this, false);
  if (held && first >= 0) root_.arena().release(first);
}

// ---- Long press

void LongPressRecognizer::addPointer(const PointerEvent& down) {
  if (pointer_ >= 0) return;
  pointer_ = down.pointer;
  down_ = {down.position, down.localPosition, down.kind};
  track(down);
  timer_.start(root_.scheduler(), kLongPressTimeout, [this] { resolveAll(true); });
}

void LongPressRecognizer::handleEvent(const PointerEvent& e) {
  if (e.pointer != pointer_) return;
  if (e.type == PointerType::move && !won_ && (e.position - down_.globalPosition).distance() > kTouchSlop) {
    resolveAll(false);
  } else if (e.type == PointerType::up || e.type == PointerType::cancel) {
    if (won_) {
      reset();
      if (e.type == PointerType::up && onLongPressUp) onLongPressUp();
    } else {
      resolveAll(false);
    }
  }
}

void LongPressRecognizer::acceptGesture(int pointer) {
  arenas_.erase(pointer);
  won_ = true;
  timer_.cancel();
  if (onLongPress) onLongPress(down_);
}

void LongPressRecognizer::rejectGesture(int pointer) {
  arenas_.erase(pointer);
  reset();
}

void LongPressRecognizer::reset() {
  timer_.cancel();
  stopAll();
  pointer_ = -1;
  won_ = false;
}

// ---- Drag

void DragRecognizer::addPointer(const PointerEvent& down) {
  if (pointer_ >= 0) return;
  pointer_ = down.pointer;
  kind_ = down.kind;
  start_ = last_ = down.position;
  pending_ = {};
  samples_.clear();
  samples_.push_back({down.time, down.position});
  track(down);
}

Offset DragRecognizer::along(Offset d) const {
  switch (axis) {
    case DragAxis::horizontal: return {d.x, 0};
    case DragAxis::vertical: return {0, d.y};
    case DragAxis::free: return d;
  }
  return d;
}

void DragRecognizer::handleEvent(const PointerEvent& e) {
  if (e.pointer != pointer_) return;
  if (e.type == PointerType::move) {
    Offset d = e.position - last_;
    last_ = e.position;
    samples_.push_back({e.time, e.position});
    while (samples_.size() > 2 && e.time - samples_.front().first > ms(100)) samples_.pop_front();
    if (won_) {
      if (onUpdate) onUpdate({along(d), e.position, local(e.position)});
    } else {
      pending_ = pending_ + d;
      double slop = kind_ == PointerKind::mouse ? kMouseDragSlop : kTouchSlop;
      if (along(pending_).distance() > slop) resolveAll(true);
    }
  } else if (e.type == PointerType::up) {
    if (won_) {
      Offset v;
      if (samples_.size() >= 2) {
        double dt = (samples_.back().first - samples_.front().first) / 1e6;
        if (dt > 0) v = along(samples_.back().second - samples_.front().second) * (1 / dt);
      }
      reset();
      if (onEnd) onEnd(v);
    } else {
      resolveAll(false);
    }
  } else if (e.type == PointerType::cancel) {
    bool was = won_;
    resolveAll(false);
    reset();
    if (was && onCancel) onCancel();
  }
}

void DragRecognizer::acceptGesture(int pointer) {
  arenas_.erase(pointer);
  if (won_ || pointer_ < 0) return;
  won_ = true;
  if (onStart) onStart({start_, local(start_), kind_});
  if (onUpdate && along(pending_).distance() > 0) onUpdate({along(pending_), last_, local(last_)});
}

void DragRecognizer::rejectGesture(int pointer) {
  arenas_.erase(pointer);
  reset();
}

void DragRecognizer::reset() {
  stopAll();
  pointer_ = -1;
  won_ = false;
}

// ---- Scale

void ScaleRecognizer::addPointer(const PointerEvent& down) {
  points_[down.pointer] = down.position;
  track(down);
  rebase();
}

Offset ScaleRecognizer::focal() const {
  Offset sum;
  for (auto& [p, o] : points_) sum = sum + o;
  return points_.empty() ? sum : sum * (1.0 / points_.size());
}

double ScaleRecognizer::span(Offset f) const {
  double s = 0;
  for (auto& [p, o] : points_) s += (o - f).distance();
  return points_.empty() ? 0 : s / points_.size();
}

void ScaleRecognizer::rebase() {
  // A pointer came or went: continue from the scale reached so far.
  baseScale_ = scale_;
  startFocal_ = focal();
  startSpan_ = span(startFocal_);
}

void ScaleRecognizer::handleEvent(const PointerEvent& e) {
  if (!points_.count(e.pointer)) return;
  if (e.type == PointerType::move) {
    points_[e.pointer] = e.position;
    Offset f = focal();
    double s = span(f);
    scale_ = points_.size() >= 2 && startSpan_ > 0 ? baseScale_ * s / startSpan_ : baseScale_;
    if (!won_) {
      if (std::abs(s - startSpan_) > kTouchSlop || (f - startFocal_).distance() > kTouchSlop) resolveAll(true);
    } else if (onUpdate) {
      onUpdate({scale_, f, local(f)});
    }
  } else if (e.type == PointerType::up || e.type == PointerType::cancel) {
    points_.erase(e.pointer);
    stopTracking(e.pointer);
    if (points_.empty()) {
      bool was = won_;
      won_ = false;
      scale_ = baseScale_ = 1;
      if (!was) resolveAll(false);
      if (was && onEnd) onEnd();
    } else {
      rebase();
    }
  }
}

void ScaleRecognizer::acceptGesture(int pointer) {
  arenas_.erase(pointer);
  if (won_) return;
  won_ = true;
  if (onStart) onStart(startFocal_);
}

void ScaleRecognizer::rejectGesture(int pointer) {
  arenas_.erase(pointer);
  points_.erase(pointer);
  stopTracking(pointer);
  if (points_.empty()) won_ = false;
}

}  // namespace engine::ui
