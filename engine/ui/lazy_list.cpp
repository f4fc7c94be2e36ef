#include "engine/ui/lazy_list.h"

#include "engine/ui/canvas.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/ui_root.h"

namespace engine::ui {

ListController::~ListController() {
  if (element_) element_->controllerGone();
}

void ListController::scrollBy(double delta) {
  anchorOffset_ -= delta;
  changed();
}

void ListController::jumpTo(int index, double offset) {
  anchor_ = index;
  anchorOffset_ = offset;
  changed();
}

void ListController::anchorAt(double y) {
  if (element_) element_->anchorAt(y);
}

int ListController::builtCount() const { return element_ ? element_->builtCount() : 0; }

int ListController::addListener(std::function<void()> fn) {
  listeners_[next_] = std::move(fn);
  return next_++;
}

void ListController::removeListener(int id) { listeners_.erase(id); }

void ListController::changed() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy) fn();
}

int LazyList::count() const {
  int n = 0;
  for (auto& s : slivers) n += s.count;
  return n;
}

Child LazyList::build(int index) const {
  for (auto& s : slivers) {
    if (index < s.count) return s.builder(index);
    index -= s.count;
  }
  return nullptr;
}

std::unique_ptr<Element> LazyList::createElement() const { return std::make_unique<LazyListElement>(self()); }

void LazyListElement::visitChildren(const std::function<void(Element&)>& fn) {
  for (auto& [i, e] : rows_) fn(*e);
}

void LazyListElement::mount(Element* parent, UiRoot* root) {
  Element::mount(parent, root);
  attachController();
}

void LazyListElement::attachController() {
  if (attached_ == list().controller) return;
  if (attached_) {
    attached_->removeListener(listener_);
    if (attached_->element_ == this) attached_->element_ = nullptr;
  }
  attached_ = list().controller;
  attached_->element_ = this;
  listener_ = attached_->addListener([this] { markNeedsLayout(); });
}

void LazyListElement::update(Child component) {
  Element::update(std::move(component));
  attachController();
  rebuildRows_ = true;
}

void LazyListElement::unmount() {
  for (auto& [i, e] : rows_) e->unmount();
  rows_.clear();
  if (attached_) {
    attached_->removeListener(listener_);
    if (attached_->element_ == this) attached_->element_ = nullptr;
    attached_ = nullptr;
  }
  Element::unmount();
}

void LazyListElement::deactivate() { Element::deactivate(); }

std::unique_ptr<Element> LazyListElement::takeChild(Element* child) {
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (it->second.get() == child) {
      auto owned = std::move(it->second);
      rows_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

double LazyListElement::layRow(int i, double width) {
  auto it = rows_.find(i);
  if (it == rows_.end() || rebuildRows_) {
    Child c = list().build(i);
    std::unique_ptr<Element> old;
    if (it != rows_.end()) old = std::move(it->second);
    // A keyed row that moved to another index keeps its element.
    if (c && !c->key.empty() && !c->key.isGlobal() && (!old || !(old->component().key == c->key))) {
      for (auto& [j, e] : rows_) {
        if (e && j != i && e->component().key == c->key) {
          if (old) {
            old->deactivate();
            root_->deactivated(std::move(old));
          }
          old = std::move(e);
          break;
        }
      }
    }
    rows_[i] = updateChild(std::move(old), c);
    for (auto r = rows_.begin(); r != rows_.end();) r = r->second ? std::next(r) : rows_.erase(r);
    it = rows_.find(i);
    if (it == rows_.end()) return 0;
  }
  return it->second->layout({width, width, 0, kInfinity}).height;
}

Size LazyListElement::performLayout(const Constraints& c) {
  Size vp = c.biggest();
  if (vp.height == kInfinity) vp.height = 0;
  if (vp.width == kInfinity) vp.width = 0;
  ListController& ctl = *list().controller;
  int n = list().count();
  if (n == 0) {
    for (auto& [i, e] : rows_) updateChild(std::move(e), nullptr);
    rows_.clear();
    ctl.firstVisible_ = ctl.lastVisible_ = -1;
    return vp;
  }
  int anchor = std::clamp(ctl.anchor_, 0, n - 1);
  std::map<int, double> top, height;
  auto lay = [&](int i) {
    height[i] = layRow(i, vp.width);
    return height[i];
  };
  lay(anchor);
  top[anchor] = ctl.anchorOffset_;
  int first = anchor, last = anchor;
  double cache = ctl.cacheExtent;
  auto extend = [&] {
    while (top[last] + height[last] < vp.height + cache && last + 1 < n) {
      double b = top[last] + height[last];
      lay(++last);
      top[last] = b;
    }
    while (top[first] > -cache && first > 0) {
      double t = top[first];
      lay(--first);
      top[first] = t - height[first];
    }
  };
  auto shift = [&](double d) {
    for (auto& [i, t] : top) t += d;
  };
  extend();
  // The first row never sits below the top, and the last row never above the bottom unless the list is short.
  for (int pass = 0; pass < 3; ++pass) {
    if (first == 0 && top[0] > 0) {
      shift(-top[0]);
      extend();
    }
    double end = top[last] + height[last];
    if (last == n - 1 && end < vp.height) {
      double d = vp.height - end;
      if (first == 0) d = std::min(d, -top[0]);
      if (d > 0) {
        shift(d);
        extend();
        continue;
      }
    }
    break;
  }
  // Keep the anchor inside the viewport; when it scrolled out, the first visible row takes over.
  double anchorTop = top[anchor];
  if (anchorTop + height[anchor] <= 0 || anchorTop >= vp.height) {
    for (int i = first; i <= last; ++i) {
      if (top[i] + height[i] > 0) {
        anchor = i;
        break;
      }
    }
  }
  ctl.anchor_ = anchor;
  ctl.anchorOffset_ = top[anchor];
  ctl.firstVisible_ = ctl.lastVisible_ = -1;
  double sum = 0;
  for (int i = first; i <= last; ++i) {
    sum += height[i];
    if (top[i] + height[i] > 0 && top[i] < vp.height) {
      if (ctl.firstVisible_ < 0) ctl.firstVisible_ = i;
      ctl.lastVisible_ = i;
    }
  }
  double avg = sum / (last - first + 1);
  ctl.approxOffset_ = first * avg - top[first];
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first < first || it->first > last) {
      updateChild(std::move(it->second), nullptr);
      it = rows_.erase(it);
    } else {
      it->second->setOffset({0, top[it->first]});
      ++it;
    }
  }
  rebuildRows_ = false;
  return vp;
}

bool LazyListElement::showsChild(const Element& child) const {
  return child.offset().y + child.size().height > 0 && child.offset().y < size_.height;
}

void LazyListElement::paint(Canvas& canvas, Offset origin) {
  canvas.save();
  canvas.clipRect(Rect::fromOffsetSize(origin, size_));
  Element::paint(canvas, origin);
  canvas.restore();
}

bool LazyListElement::hitTest(HitTestResult& result, Offset local) {
  if (!Rect{0, 0, size_.width, size_.height}.contains(local)) return false;
  bool hit = Element::hitTest(result, local);
  result.add(this);
  return hit || true;
}

void LazyListElement::handlePointer(const PointerEvent& e) {
  if (e.type == PointerType::hover) anchorAt(e.localPosition.y);
}

bool LazyListElement::handleScroll(const PointerEvent& e) {
  if (e.scrollDelta.y == 0) return false;
  list().controller->scrollBy(e.scrollDelta.y);
  return true;
}

void LazyListElement::anchorAt(double y) {
  ListController& ctl = *list().controller;
  for (auto& [i, e] : rows_) {
    if (y >= e->offset().y && y < e->offset().y + e->size().height) {
      ctl.anchor_ = i;
      ctl.anchorOffset_ = e->offset().y;
      return;
    }
  }
}

}  // namespace engine::ui
