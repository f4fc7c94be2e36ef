#include "app/doviridaz/ui/thread/chat_scroll_controller.h"

#include <algorithm>
#include <cmath>

#include "app/doviridaz/ui/thread/chat_rows.h"
#include "app/doviridaz/ui/thread/scroll_memory.h"
#include "engine/ui/ui_root.h"

namespace doviridaz {

namespace ui = engine::ui;

// One animated move. After a layout correction a new leg starts where the corrected position is and keeps
// the remaining progress, so the run still ends on its target, which moves with the rows for a place.
struct ChatScrollController::Run {
  RunTo to = RunTo::place;
  double from = 0;
  double base = 0;
  double target = 0;
  double last = 0;
  ui::Micros duration = 0;
  ui::Curve curve = ui::Curve::linear();
  std::unique_ptr<ui::Ticker> ticker;
  std::function<void()> done;
};

ChatScrollController::ChatScrollController(std::function<std::string()> spotOf)
    : spotOf_(std::move(spotOf)) {}

ChatScrollController::~ChatScrollController() {
  *alive_ = false;
  if (run_) run_->ticker.reset();
  if (rows_) rows_->controllerGone();
}

double ChatScrollController::initialOffset() const {
  if (!spotOf_) return 0;
  auto spot = ScrollMemory::of(spotOf_());
  return spot ? spot->offset : 0;
}

void ChatScrollController::attach(ChatRowsElement* rows, ui::UiRoot* root) {
  rows_ = rows;
  root_ = root;
  if (!started_) {
    started_ = true;
    pixels_ = initialOffset();
  }
}

void ChatScrollController::detach(ChatRowsElement* rows) {
  if (rows_ != rows) return;
  stop();
  rows_ = nullptr;
  root_ = nullptr;
}

void ChatScrollController::setExtents(double max, double viewport, double cross) {
  max_ = max;
  viewport_ = viewport;
  cross_ = cross;
}

double ChatScrollController::clampToExtents(double v) const {
  if (!max_) return std::max(v, 0.0);
  return std::clamp(v, 0.0, *max_);
}

void ChatScrollController::setPixels(double v) {
  if (v == pixels_) return;
  pixels_ = v;
  if (rows_) rows_->markNeedsLayout();
  notify();
}

void ChatScrollController::jumpTo(double v) {
  stop();
  double to = clampToExtents(v);
  if (to != pixels_) moved(false);
  setPixels(to);
}

void ChatScrollController::setPixelsQuietly(double v) {
  pixels_ = std::max(v, 0.0);
  if (rows_) rows_->markNeedsLayout();
}

void ChatScrollController::scrollBy(double delta, bool drag) {
  if (delta == 0) return;
  stop();
  double to = clampToExtents(pixels_ + delta);
  if (to == pixels_) return;
  moved(drag);
  setPixels(to);
}

std::optional<RunTo> ChatScrollController::runKind() const {
  if (!run_) return std::nullopt;
  return run_->to;
}

void ChatScrollController::animateTo(double to, ui::Micros duration, ui::Curve curve,
                                     std::function<void()> done) {
  stop();
  constexpr double kTolerance = 1e-3;
  if (to == pixels_ || std::abs(to - pixels_) < kTolerance || !root_ || duration <= 0) {
    setPixels(clampToExtents(to));
    if (done) done();
    return;
  }
  RunTo kind = RunTo::newest;
  if (max_ && to > 0.5) kind = to >= *max_ - 0.5 ? RunTo::oldest : RunTo::place;
  moved(false);
  auto run = std::make_unique<Run>();
  run->to = kind;
  run->from = pixels_;
  run->target = to;
  run->duration = duration;
  run->curve = curve;
  run->done = std::move(done);
  std::weak_ptr<bool> alive = alive_;
  run->ticker = std::make_unique<ui::Ticker>(root_->scheduler(), [this, alive](ui::Micros elapsed) {
    if (alive.expired() || !run_) return;
    Run& r = *run_;
    double t = std::min(1.0, static_cast<double>(elapsed) / static_cast<double>(r.duration));
    double v = r.curve.transform(t);
    r.last = v;
    double goal = r.to == RunTo::oldest ? max_.value_or(r.target) : r.target;
    double rest = 1 - r.base;
    double at = rest < 1e-10 ? goal : r.from + (goal - r.from) * (v - r.base) / rest;
    double taken = clampToExtents(at);
    setPixels(taken);
    if (std::abs(taken - at) > 1e-10 || t >= 1) endRun(t >= 1);
  });
  run_ = std::move(run);
  run_->ticker->start();
}

void ChatScrollController::endRun(bool) {
  if (!run_) return;
  auto done = std::move(run_->done);
  // The ticker calling us is destroyed after its callback returns.
  auto ending = std::move(run_);
  if (root_) {
    ending->ticker->stop();
    auto* raw = ending.release();
    root_->addPostFrameCallback([raw] { delete raw; });
  }
  if (done) done();
}

void ChatScrollController::stop() {
  if (!run_) return;
  auto ending = std::move(run_);
  ending->ticker->stop();
  if (root_) {
    auto* raw = ending.release();
    root_->addPostFrameCallback([raw] { delete raw; });
  }
}

void ChatScrollController::correctBy(double c) {
  if (c == 0) return;
  if (run_) {
    run_->from = pixels_ + c;
    run_->base = run_->last;
    if (run_->to == RunTo::place) run_->target += c;
  }
  pixels_ += c;
  owed_ += c;
  if (queued_ || !root_) return;
  queued_ = true;
  std::weak_ptr<bool> alive = alive_;
  root_->addPostFrameCallback([this, alive] {
    if (alive.expired()) return;
    queued_ = false;
    double o = owed_;
    owed_ = 0;
    if (o == 0) return;
    notify();
  });
}

int ChatScrollController::addListener(std::function<void()> fn) {
  listeners_[next_] = std::move(fn);
  return next_++;
}

void ChatScrollController::removeListener(int id) {
  listeners_.erase(id);
}

int ChatScrollController::addMoveListener(std::function<void(bool)> fn) {
  moveListeners_[next_] = std::move(fn);
  return next_++;
}

void ChatScrollController::removeMoveListener(int id) {
  moveListeners_.erase(id);
}

void ChatScrollController::notify() {
  auto copy = listeners_;
  for (auto& [id, fn] : copy)
    if (listeners_.count(id)) fn();
}

void ChatScrollController::moved(bool drag) {
  auto copy = moveListeners_;
  for (auto& [id, fn] : copy)
    if (moveListeners_.count(id)) fn(drag);
}

}  // namespace doviridaz
