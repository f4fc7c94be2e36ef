#include "app/doviridaz/ui/thread/chat_rows.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/hit_test.h"
#include "engine/ui/ui_root.h"

namespace doviridaz {

namespace ui = engine::ui;

namespace {
constexpr double kNear = 0.01;
constexpr int kAttempts = 8;
}  // namespace

std::unique_ptr<ui::Element> ChatRows::createElement() const {
  return std::make_unique<ChatRowsElement>(self());
}

ChatRowsElement::~ChatRowsElement() {
  *alive_ = false;
  if (table_) table_->let();
}

void ChatRowsElement::visitChildren(const std::function<void(ui::Element&)>& fn) {
  for (auto& [i, r] : rows_)
    fn(*r.element);
}

void ChatRowsElement::mount(ui::Element* parent, ui::UiRoot* root) {
  ui::Element::mount(parent, root);
  takeTable(rows().kept);
  attachController();
}

void ChatRowsElement::takeTable(std::shared_ptr<RowHeights> table) {
  if (table == table_) return;
  bool had = table_ != nullptr;
  if (table_) table_->let();
  table_ = table ? std::move(table) : std::make_shared<RowHeights>();
  table_->taken();
  if (had) {
    anchor_.reset();
    autoAnchor_ = false;
    keeper_ = -1;
    dropAll_ = true;
    markNeedsLayout();
  }
}

void ChatRowsElement::attachController() {
  ChatScrollController* c = rows().controller;
  if (controller_ == c) return;
  if (controller_) controller_->detach(this);
  controller_ = c;
  if (controller_) controller_->attach(this, root_);
}

void ChatRowsElement::update(ui::Child component) {
  ui::Element::update(std::move(component));
  takeTable(rows().kept);
  attachController();
  ++generation_;
  markNeedsLayout();
}

void ChatRowsElement::unmount() {
  for (auto& [i, r] : rows_)
    r.element->unmount();
  rows_.clear();
  if (controller_) controller_->detach(this);
  controller_ = nullptr;
  ui::Element::unmount();
}

std::unique_ptr<ui::Element> ChatRowsElement::takeChild(ui::Element* child) {
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    if (it->second.element.get() == child) {
      auto owned = std::move(it->second.element);
      rows_.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void ChatRowsElement::dropAll() {
  for (auto& [i, r] : rows_)
    updateChild(std::move(r.element), nullptr);
  rows_.clear();
}

double ChatRowsElement::maxScroll() const {
  return std::max(0.0, table_->whole() + preceding_ + rows().after - viewport_);
}

double ChatRowsElement::placeOf(int row, double within, double align, double shift) const {
  const RowHeights& t = *table_;
  if (t.count() == 0) return -preceding_;
  int r = std::clamp(row, 0, t.count() - 1);
  double target = t.offsetOf(r) + within * t.height(r) - align * viewport_ + shift;
  return std::max(-preceding_, std::min(target, t.whole() + rows().after - viewport_));
}

void ChatRowsElement::hold(int row, double shift, double within) {
  if (table_->count() == 0 || !laid_ || !controller_ || !active_) return;
  anchor_ = ChatAnchor{std::clamp(row, 0, table_->count() - 1), within, 0.5, shift};
  autoAnchor_ = false;
  double v = placeOf(row, within, 0.5, shift) + preceding_;
  v = std::clamp(v, 0.0, maxScroll());
  if (std::abs(controller_->pixels() - v) > kNear) controller_->jumpTo(v);
  expected_ = controller_->pixels() - preceding_;
  markNeedsLayout();
}

bool ChatRowsElement::strayed() const {
  if (!anchor_ || autoAnchor_ || !controller_) return false;
  return std::abs(controller_->pixels() - preceding_ - expected_) > 1e-6;
}

void ChatRowsElement::release() {
  anchor_.reset();
  autoAnchor_ = false;
}

int ChatRowsElement::addToldListener(std::function<void()> fn) {
  told_[nextTold_] = std::move(fn);
  return nextTold_++;
}

void ChatRowsElement::removeToldListener(int id) {
  told_.erase(id);
}

int ChatRowsElement::arrived(int count, double x) {
  const ChatRows& cr = rows();
  RowHeights& t = *table_;
  if (!cr.rowKey) return 0;
  std::vector<std::string> now;
  for (int i = 0; i < std::min(count, 8); ++i)
    now.push_back(cr.rowKey(i));
  std::vector<std::string> was = std::move(t.leadingKeys);
  t.leadingKeys = now;
  if (now.empty() || was.empty() || t.count() == 0) return 0;
  size_t a = 0;
  while (a < now.size() && a < was.size() && now[a] == was[a])
    ++a;
  if (a == now.size() || a == was.size()) return 0;
  const std::string& k = was[a];
  int found = -1;
  for (int j = static_cast<int>(a) + 1; j < count && j <= static_cast<int>(a) + 64; ++j) {
    if (cr.rowKey(j) == k) {
      found = j;
      break;
    }
  }
  if (found < 0) return 0;
  int at = static_cast<int>(a);
  int m = found - at;
  bool counts = laid_ && at < firstLaid_ && firstLaid_ < t.count();
  double before = counts ? t.offsetOf(firstLaid_) : 0;
  t.insert(at, m);
  // Built rows keep their elements under their new indices.
  std::map<int, Laid> moved;
  for (auto& [i, r] : rows_)
    moved[i >= at ? i + m : i] = std::move(r);
  rows_ = std::move(moved);
  if (firstLaid_ >= at) firstLaid_ += m;
  if (lastLaid_ >= at) lastLaid_ += m;
  keeper_ = -1;
  if (anchor_ && !autoAnchor_) {
    if (counts && anchor_->row >= at)
      anchor_->row += m;
    else
      release();
  } else if (counts) {
    anchor_ = ChatAnchor{firstLaid_, 0, 0, x - before};
    autoAnchor_ = true;
    expected_ = x;
  }
  return counts ? m : 0;
}

double ChatRowsElement::layRow(int i, double width) {
  Laid& r = rows_[i];
  if (!r.element || r.generation != generation_) {
    ui::Child c = rows().builder(i);
    r.element = updateChild(std::move(r.element), c);
    r.generation = generation_;
  }
  if (!r.element) {
    rows_.erase(i);
    table_->set(i, 0);
    return 0;
  }
  double h = r.element->layout({width, width, 0, ui::kInfinity}).height;
  table_->set(i, h);
  return h;
}

void ChatRowsElement::layAround(double x, int count, double width) {
  RowHeights& t = *table_;
  double cache = rows().cacheExtent;
  double start = x - cache, end = x + viewport_ + cache;
  int first = 0, last = 0;
  // A new estimate for unmeasured rows moves the rows under the view: lay out again where they now are.
  for (int pass = 0; pass < 4; ++pass) {
    int s = t.at(std::max(start, 0.0));
    if (anchor_ && anchor_->row < count) {
      int r = anchor_->row;
      double o = t.offsetOf(r);
      if (o <= end && o + t.height(r) >= start) s = std::min(s, r);
    }
    last = s;
    for (int i = s; i < count && (i == s || t.offsetOf(i) < end); ++i) {
      layRow(i, width);
      last = i;
    }
    first = s;
    while (first > 0 && t.offsetOf(first) > start)
      layRow(--first, width);
    if (!t.regive()) break;
  }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first < first || it->first > last) {
      updateChild(std::move(it->second.element), nullptr);
      it = rows_.erase(it);
    } else {
      it->second.offset = t.offsetOf(it->first);
      ++it;
    }
  }
}

void ChatRowsElement::chooseKeeper(double x) {
  keeper_ = -1;
  if (anchor_ || rows_.empty()) return;
  const RowHeights& t = *table_;
  auto visible = [&](int i, const Laid& r) {
    double h = r.element->size().height;
    return h > 0 && r.offset + h > x && r.offset < x + viewport_ && i < t.count();
  };
  // The row under a resting pointer stays where the pointer is.
  if (controller_ && controller_->pointerY && *controller_->pointerY >= 0 &&
      *controller_->pointerY < viewport_) {
    double y = *controller_->pointerY;
    for (auto& [i, r] : rows_) {
      double bottom = viewport_ - (r.offset - x);
      double top = bottom - r.element->size().height;
      if (visible(i, r) && y >= top && y < bottom) {
        keeper_ = i;
        keeperAt_ = r.offset;
        return;
      }
    }
  }
  // At the newest end the newest row stays at the bottom, which the coordinates already do.
  if (x + preceding_ <= 0.5) return;
  // Otherwise the oldest row in view, where the eye reads down from.
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    if (visible(it->first, it->second)) {
      keeper_ = it->first;
      keeperAt_ = it->second.offset;
      return;
    }
  }
}

ui::Size ChatRowsElement::performLayout(const ui::Constraints& c) {
  const ChatRows& cr = rows();
  ui::Size vp = c.biggest();
  if (vp.width == ui::kInfinity) vp.width = 0;
  if (vp.height == ui::kInfinity) vp.height = 0;
  RowHeights& t = *table_;
  int count = std::max(cr.count, 0);
  preceding_ = cr.before;
  viewport_ = vp.height;
  if (!t.crossExtent || *t.crossExtent != vp.width) {
    if (t.crossExtent) t.forget();
    t.crossExtent = vp.width;
  }
  if (dropAll_) {
    dropAll_ = false;
    dropAll();
  }
  if (!controller_) {
    dropAll();
    return vp;
  }
  ChatScrollController& ctl = *controller_;
  double x = ctl.pixels() - preceding_;
  arrived(count, x);
  t.resize(count);
  if (anchor_ && (std::abs(x - expected_) > 1e-6 || anchor_->row >= count)) release();
  if (count == 0) {
    dropAll();
    ctl.setExtents(0, viewport_, vp.width);
    if (ctl.pixels() != 0) ctl.correctBy(-ctl.pixels());
    laid_ = true;
    look(-preceding_);
    return vp;
  }
  bool settledPass = false;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    x = ctl.pixels() - preceding_;
    layAround(x, count, vp.width);
    double wanted = x;
    if (anchor_) {
      wanted = placeOf(*anchor_);
    } else if (keeper_ >= 0 && keeper_ < count && rows_.count(keeper_)) {
      double now = t.offsetOf(keeper_);
      wanted = x + (now - keeperAt_);
      keeperAt_ = now;
    }
    double pixels = std::clamp(wanted + preceding_, 0.0, maxScroll());
    double correction = pixels - ctl.pixels();
    if (std::abs(correction) <= kNear) {
      settledPass = true;
      break;
    }
    ++corrections_;
    ctl.correctBy(correction);
    expected_ = ctl.pixels() - preceding_;
  }
  x = ctl.pixels() - preceding_;
  if (!settledPass) {
    // Estimates kept changing: take this frame as it is and look again after it.
    std::weak_ptr<bool> alive = alive_;
    root_->addPostFrameCallback([this, alive] {
      if (!alive.expired() && active_) markNeedsLayout();
    });
  }
  if (anchor_ && autoAnchor_) {
    release();
  } else if (anchor_) {
    double v = (t.offsetOf(anchor_->row) + anchor_->within * t.height(anchor_->row) -
                anchor_->align * viewport_ + anchor_->shift) -
               x;
    if (std::abs(v) > kNear && viewport_ > 0) anchor_->align += v / viewport_;
  }
  corrections_ = 0;
  expected_ = x;
  settled_ = x;
  laid_ = true;
  for (auto& [i, r] : rows_) {
    double h = r.element->size().height;
    r.element->setOffset({0, viewport_ - (r.offset - x) - h});
  }
  chooseKeeper(x);
  look(x);
  ctl.setExtents(maxScroll(), viewport_, vp.width);
  return vp;
}

void ChatRowsElement::look(double x) {
  double e = x + viewport_;
  int first = -1, last = -1;
  std::optional<RowSpan> span;
  for (auto& [i, r] : rows_) {
    if (!r.element->hasSize()) continue;
    if (first < 0) first = i;
    last = i;
    double h = r.element->size().height;
    if (h <= 0 || r.offset + h <= x || r.offset >= e) continue;
    double lo = i + std::clamp((x - r.offset) / h, 0.0, 1.0);
    double hi = i + std::clamp((e - r.offset) / h, 0.0, 1.0);
    if (!span) span = RowSpan{lo, hi};
    span->lo = std::min(span->lo, lo);
    span->hi = std::max(span->hi, hi);
  }
  if (span == span_ && first == firstLaid_ && last == lastLaid_) return;
  span_ = span;
  firstLaid_ = first;
  lastLaid_ = last;
  auto copy = told_;
  for (auto& [id, fn] : copy)
    if (told_.count(id)) fn();
}

bool ChatRowsElement::showsChild(const ui::Element& child) const {
  return child.offset().y + child.size().height > 0 && child.offset().y < size_.height;
}

void ChatRowsElement::paint(ui::Canvas& canvas, ui::Offset origin) {
  canvas.save();
  canvas.clipRect(ui::Rect::fromOffsetSize(origin, size_));
  for (auto& [i, r] : rows_)
    if (showsChild(*r.element)) r.element->paint(canvas, origin + r.element->offset());
  canvas.restore();
}

bool ChatRowsElement::hitTest(ui::HitTestResult& result, ui::Offset local) {
  if (!ui::Rect{0, 0, size_.width, size_.height}.contains(local)) return false;
  ui::Element::hitTest(result, local);
  result.add(this);
  return true;
}

bool ChatRowsElement::handleScroll(const ui::PointerEvent& e) {
  if (e.scrollDelta.y == 0 || !controller_) return false;
  double before = controller_->pixels();
  controller_->scrollBy(-e.scrollDelta.y, false);
  return controller_->pixels() != before;
}

std::optional<ui::Rect> ChatRowsElement::rowRect(int row) const {
  auto it = rows_.find(row);
  if (it == rows_.end() || !it->second.element->hasSize()) return std::nullopt;
  return ui::Rect::fromOffsetSize(it->second.element->offset(), it->second.element->size());
}

ui::Element* ChatRowsElement::rowElement(int row) const {
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : it->second.element.get();
}

}  // namespace doviridaz
