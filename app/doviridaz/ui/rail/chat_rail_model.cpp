#include "app/doviridaz/ui/rail/chat_rail_model.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace doviridaz {

namespace {

double easeOutCubic(double t) {
  const double u = 1 - std::clamp(t, 0.0, 1.0);
  return 1 - u * u * u;
}

bool same(const RailMark& a, const RailMark& b) {
  return a.time == b.time && a.address == b.address && a.mine == b.mine && a.line == b.line &&
         a.text == b.text;
}

}  // namespace

void ChatRailModel::setMarks(std::vector<RailMark> marks, int leading) {
  marks_ = std::move(marks);
  leading_ = leading;
}

void ChatRailModel::setSpot(const std::string& spot) {
  if (spot == spot_) return;
  spot_ = spot;
  offset_ = 0;
  signature_.reset();
  firstMark_.reset();
  glide_.reset();
  letGo();
  target_.reset();
  run_.reset();
}

void ChatRailModel::setList(RailList& list) {
  list_ = &list;
}

bool ChatRailModel::measure() {
  const auto most = list_->maxExtent();
  const bool shows =
      list_->attached() && count() >= kFewestMarks && list_->hasPosition() && most && *most > kLeastScroll;
  if (!shows && shows_) drop();
  const bool changed = shows != shows_;
  shows_ = shows;
  return changed;
}

void ChatRailModel::drop() {
  mouseDown_ = false;
  letGo();
  target_.reset();
  run_.reset();
  glide_.reset();
  aimAt_.reset();
  easing_ = false;
  swell_.reset();
}

double ChatRailModel::layout(double available) {
  lines();
  height_ = std::floor(std::min(0.9 * available, 680.0) / rail::kPitch) * rail::kPitch;
  return height_;
}

// Follows new marks: messages arriving at the bottom shift the ticks, the grip and the target by as many
// marks, so that what lies under the pointer and where a jump goes stay the same messages.
void ChatRailModel::lines() {
  const int n = count();
  Signature sig;
  if (n > 0) sig = {marks_.size(), marks_.front().time, marks_.back().time};
  if (signature_ && sig == *signature_) {
    if (!firstMark_ || n == 0 || same(marks_.front(), *firstMark_)) return;
  }
  if (signature_ && signature_->count > 0 && n > 0) {
    if (firstMark_) {
      int d = n - static_cast<int>(signature_->count);
      if (!(d > 0 && d <= 64 && d < n && same(marks_[static_cast<std::size_t>(d)], *firstMark_))) {
        d = 0;
        for (int i = 0; i <= std::min(64, n - 1); ++i)
          if (same(marks_[static_cast<std::size_t>(i)], *firstMark_)) {
            d = i;
            break;
          }
      }
      if (d > 0) {
        const double shift = rail::kPitch * d;
        offset_ += shift;
        if (dragOffset_) *dragOffset_ += shift;
        if (grip_) grip_ = Grip{grip_->offset + shift, grip_->index + d, grip_->y};
        if (target_) *target_ += d;
      }
    }
    if (sig.count != signature_->count) {
      if (!reduceMotion) startGlide();
      rollIfDue();
    }
  }
  signature_ = sig;
  if (n > 0)
    firstMark_ = marks_.front();
  else
    firstMark_.reset();
  ticks_ = rail::ticksOf(marks_, n);
  std::set<std::string> others;
  for (const auto& mark : marks_)
    if (!mark.mine && !mark.line) others.insert(mark.address);
  senders_.assign(others.begin(), others.end());
}

std::pair<double, double> ChatRailModel::ends() const {
  const double content = count() * rail::kPitch;
  if (content >= height_) return {0, content - height_};
  const double centred = -(height_ - content) / 2;
  return {centred, centred};
}

std::pair<double, double> ChatRailModel::view() const {
  const double n = count();
  if (list_->attached()) {
    if (auto rows = list_->visibleRows())
      return {std::clamp(rows->first - leading_, 0.0, n), std::clamp(rows->second - leading_, 0.0, n)};
  }
  const auto most = list_->maxExtent();
  if (n > 0 && most) {
    const double total = *most + list_->viewport();
    if (total > 0) {
      const double p = std::clamp(list_->pixels(), 0.0, *most);
      return {p / total * n, (p + list_->viewport()) / total * n};
    }
  }
  return {0, n};
}

rail::RailPlace ChatRailModel::place() {
  const auto [start, end] = view();
  const auto [low, high] = ends();
  double offset = 0;
  if (dragOffset_) {
    dragOffset_ = std::clamp(*dragOffset_, low, high);
    offset = *dragOffset_;
  } else {
    const double target = std::clamp((start + end) / 2 * rail::kPitch - height_ / 2, low, high);
    if (glide_ && std::abs(target - glideFrom_) >= 0.01) {
      offset = glideFrom_ + (target - glideFrom_) * easeOutCubic(*glide_);
    } else {
      glide_.reset();
      offset = target;
    }
  }
  offset_ = offset;
  return {offset, start, end};
}

double ChatRailModel::lineAt(double y) const {
  double resting = y;
  if (swell_) {
    const double amount = swell_->amount;
    const double focus = swell_->y;
    const double want = y - focus;
    double lo = want - rail::kReach - 1;
    double hi = want + rail::kReach + 1;
    double mid = (lo + hi) / 2;
    for (int i = 0; i < 40; ++i) {
      mid = (lo + hi) / 2;
      if (rail::swollen(mid, amount) >= want)
        hi = mid;
      else
        lo = mid;
    }
    mid = (lo + hi) / 2;
    resting = mid + focus;
  }
  return (offset_ + height_ - resting) / rail::kPitch - 0.5;
}

int ChatRailModel::markAt(double y) const {
  if (marks_.empty()) return 0;
  return std::clamp(static_cast<int>(std::lround(lineAt(y))), 0, count() - 1);
}

void ChatRailModel::aim(std::optional<double> y, bool touch) {
  aimAt_ = y;
  if (y) touch_ = touch;
  if (reduceMotion) {
    if (y)
      swell_ = RailSwell{1, *y};
    else
      swell_.reset();
    easing_ = false;
    return;
  }
  if (y && !swell_) swell_ = RailSwell{0, *y};
  easing_ = true;
}

void ChatRailModel::easeOn(double seconds) {
  if (!swell_) {
    easing_ = false;
    return;
  }
  const bool fading = !aimAt_;
  const double tau = touch_ ? 0.03 : 0.07;
  const double y = fading ? swell_->y : swell_->y + (*aimAt_ - swell_->y) * (1 - std::exp(-seconds / tau));
  const double goal = fading ? 0 : 1;
  const double amount = swell_->amount + (goal - swell_->amount) * (1 - std::exp(-seconds / 0.09));
  if (!fading || amount >= 0.01) swell_ = RailSwell{amount, y};
  if (!fading) {
    if (std::abs(y - *aimAt_) < 0.2 && amount > 0.99) {
      swell_ = RailSwell{1, *aimAt_};
      easing_ = false;
    }
    return;
  }
  if (amount < 0.01) {
    swell_.reset();
    easing_ = false;
  }
}

void ChatRailModel::take(bool touch, double y) {
  if (!list_->attached() || marks_.empty() || grip_) return;
  const double p = lineAt(y);
  const int r = static_cast<int>(std::lround(p));
  // While gripping, the focus sticks to the pointer and only the amount eases.
  aim(y, touch);
  if (swell_) swell_->y = y;
  const auto [low, high] = ends();
  const double gripOffset = std::clamp(y - height_ + (p + 0.5) * rail::kPitch, low, high);
  grip_ = Grip{gripOffset, r, y};
  dragOffset_ = gripOffset;
  lastY_ = y;
  moved_ = false;
  lastIndex_ = markAt(y);
  if (touch && click) click();
  rollTimer_.reset();
  rolling_ = touch;
  if (!touch) rollTimer_ = kGripSeconds;
  goTo(r);
  rollIfDue();
}

std::optional<double> ChatRailModel::gripPosition() const {
  if (!grip_) return std::nullopt;
  const double drag = dragOffset_.value_or(grip_->offset);
  return grip_->index + (grip_->y - lastY_) / rail::kPitch + (drag - grip_->offset) / rail::kPitch;
}

void ChatRailModel::draw(bool touch, double y) {
  if (!grip_) return;
  const bool moved = y != lastY_;
  if (moved) moved_ = true;
  lastY_ = y;
  aim(y, touch);
  if (swell_) swell_->y = y;
  rollIfDue();
  if (moved) goSoon();
}

void ChatRailModel::letGo() {
  if (!grip_) return;
  if (moved_ && !marks_.empty()) target_ = clampMark(*gripPosition());
  grip_.reset();
  dragOffset_.reset();
  lastIndex_.reset();
  rollTimer_.reset();
  rolling_ = false;
  rollRunning_ = false;
  if (!reduceMotion) startGlide();
  goSoon();
}

void ChatRailModel::mouseUp(std::optional<double> inside) {
  if (!mouseDown_) return;
  mouseDown_ = false;
  letGo();
  aim(inside);
}

void ChatRailModel::fingerDown() {
  if (grip_) return;
  wasScrolling_ = list_->scrolling();
  if (wasScrolling_) list_->stop();
}

void ChatRailModel::tap(double y) {
  if (!wasScrolling_) goTo(markAt(y));
  wasScrolling_ = false;
}

void ChatRailModel::wheel(double dy) {
  if (!list_->hasPosition() || dy == 0 || grip_) return;
  list_->scrollBy(-dy);
}

double ChatRailModel::rollBy() const {
  if (!grip_ || !rolling_ || height_ <= 0) return 0;
  const double y = lastY_;
  if (y < kRollEdge) {
    const double t = (kRollEdge - y) / kRollEdge;
    return std::min(78 * t * t + 12, 240.0);
  }
  if (y > height_ - kRollEdge) {
    const double t = (y - (height_ - kRollEdge)) / kRollEdge;
    return -std::min(78 * t * t + 12, 240.0);
  }
  return 0;
}

void ChatRailModel::rollIfDue() {
  const double speed = rollBy();
  if (rollRunning_ || speed == 0 || !dragOffset_) return;
  const auto [low, high] = ends();
  if (speed > 0 ? *dragOffset_ < high : *dragOffset_ > low) rollRunning_ = true;
}

void ChatRailModel::rollOn(double seconds) {
  if (!rollRunning_) return;
  const double speed = rollBy();
  if (speed == 0 || !dragOffset_) {
    rollRunning_ = false;
    return;
  }
  if (seconds <= 0) return;
  const auto [low, high] = ends();
  const double next = std::clamp(*dragOffset_ + speed * rail::kPitch * seconds, low, high);
  if (next == *dragOffset_) {
    rollRunning_ = false;
    return;
  }
  dragOffset_ = next;
  moved_ = true;
  go();
}

double ChatRailModel::clampMark(double p) const {
  return std::clamp(p, -0.499, count() - 0.501);
}

void ChatRailModel::goTo(double p) {
  if (!list_->attached() || marks_.empty() || !list_->hasPosition()) return;
  const double target = clampMark(p);
  target_ = target;
  held_ = false;
  double slide = 0;
  if (!reduceMotion) {
    const double row = std::round(target);
    slide = std::clamp(list_->pixels() - list_->placeOf(leading_ + static_cast<int>(row), target - row + 0.5),
                       -kFarthestSlide, kFarthestSlide);
  }
  if (std::abs(slide) >= 1) {
    runFrom_ = slide;
    run_ = 0;
  } else {
    run_.reset();
    runFrom_ = 0;
  }
  if (!grip_ && !reduceMotion) startGlide();
  go();
}

void ChatRailModel::go() {
  if (!list_->attached() || marks_.empty() || !list_->hasPosition()) return;
  double p = 0;
  if (grip_) {
    p = *gripPosition();
  } else {
    if (!target_) return;
    if (held_ && (!list_->holdsAnchor() || list_->selfAnchored() || list_->strayed())) {
      // The user has taken the list elsewhere.
      target_.reset();
      run_.reset();
      return;
    }
    p = *target_;
  }
  p = clampMark(p);
  const int r = static_cast<int>(std::lround(p));
  if (grip_ && r != lastIndex_) {
    lastIndex_ = r;
    if (touch_ && (lastClick_ < 0 || clock_ - lastClick_ >= 0.04)) {
      lastClick_ = clock_;
      if (click) click();
    }
  }
  const double shift = run_ ? runFrom_ * (1 - easeOutCubic(*run_)) : 0;
  list_->hold(leading_ + r, shift, p - r + 0.5);
  held_ = true;
  if (grip_ || run_) return;
  target_.reset();
  // Resting at the newest end, the list follows new messages again.
  if (list_->pixels() <= 0.5) list_->release();
}

void ChatRailModel::startGlide() {
  glideFrom_ = offset_;
  glide_ = 0;
}

void ChatRailModel::advance(double seconds) {
  clock_ += seconds;
  if (easing_) easeOn(seconds);
  if (glide_) {
    *glide_ += seconds / kGlideSeconds;
    if (*glide_ >= 1) glide_.reset();
  }
  if (rollTimer_) {
    *rollTimer_ -= seconds;
    if (*rollTimer_ <= 1e-9) {
      rollTimer_.reset();
      rolling_ = true;
      rollIfDue();
    }
  }
  rollOn(seconds);
  if (run_) {
    *run_ += seconds / kRunSeconds;
    if (*run_ >= 1) run_.reset();
    go();
  }
  if (goDue_) {
    goDue_ = false;
    if (!run_) go();
  }
}

bool ChatRailModel::moving() const {
  return easing_ || glide_ || run_ || rollRunning_ || rollTimer_ || goDue_;
}

}  // namespace doviridaz
