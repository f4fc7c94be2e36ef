#include "relay/ws_door/wire_budget.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <vector>

namespace relay {

namespace asio = boost::asio;

WireBudget::WireBudget(asio::any_io_executor executor, Settings settings, Clock clock)
    : executor_(std::move(executor)), settings_(settings), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

WireBudget::~WireBudget() {
  *alive_ = false;
  for (WireHold* hold : holding_) hold->inHolding_ = false;
  for (WireHold* hold : waiting_) hold->inWaiting_ = false;
}

WireBudget& WireBudget::shared(asio::any_io_executor executor) {
  static WireBudget* budget = new WireBudget(std::move(executor));
  return *budget;
}

std::shared_ptr<WireHold> WireBudget::open(std::function<void()> kill) {
  return std::make_shared<WireHold>(WireHold::Key{}, *this, std::move(kill), clock_());
}

void WireBudget::post(std::function<void()> task) {
  std::weak_ptr<bool> alive = alive_;
  asio::post(executor_, [alive, task = std::move(task)] {
    if (auto a = alive.lock(); a && *a) task();
  });
}

bool WireBudget::isBig(const WireHold& hold) const {
  return hold.total() > std::max<std::uint64_t>(settings_.most / 32, 1048576);
}

void WireBudget::changed(WireHold& hold, std::uint64_t before) {
  auto now = clock_();
  std::uint64_t after = hold.total();
  total_ = total_ - before + after;
  if (isBig(hold)) {
    if (!hold.bigSince_) hold.bigSince_ = now;
  } else {
    hold.bigSince_.reset();
  }
  if (after < 1) {
    if (hold.inHolding_) {
      holding_.erase(hold.holdingAt_);
      hold.inHolding_ = false;
    }
  } else {
    if (!hold.inHolding_) {
      hold.holdingAt_ = holding_.insert(holding_.end(), &hold);
      hold.inHolding_ = true;
    }
    if (!sweeper_) startSweeper();
  }
  if (after < before) roomMade();
}

void WireBudget::startSweeper() {
  sweeper_ = std::make_unique<asio::steady_timer>(executor_);
  std::weak_ptr<bool> alive = alive_;
  auto arm = std::make_shared<std::function<void()>>();
  asio::steady_timer* timer = sweeper_.get();
  *arm = [this, alive, timer, arm] {
    timer->expires_after(std::chrono::seconds(1));
    timer->async_wait([this, alive, timer, arm](const boost::system::error_code& error) {
      auto a = alive.lock();
      if (error || !a || !*a || sweeper_.get() != timer) return;
      sweep();
      if (sweeper_.get() == timer) (*arm)();
    });
  };
  (*arm)();
}

void WireBudget::roomMade() {
  if (waiting_.empty() || roomTaskQueued_ || !hasRoom()) return;
  roomTaskQueued_ = true;
  post([this] {
    roomTaskQueued_ = false;
    while (!waiting_.empty() && hasRoom()) {
      WireHold* hold = waiting_.front();
      waiting_.pop_front();
      hold->inWaiting_ = false;
      if (hold->ended_) continue;
      if (hold->queuedBytes_ < wakeMark) {
        auto onRoom = std::move(hold->onRoom_);
        hold->onRoom_ = nullptr;
        if (onRoom) onRoom();
      } else {
        hold->wantsRoom_ = true;
      }
    }
  });
}

bool WireBudget::fit(std::chrono::steady_clock::time_point now, WireHold* hold) {
  if (total_ <= settings_.most) return true;
  struct Candidate {
    std::shared_ptr<WireHold> hold;
    Duration stalled;
    std::uint64_t total;
  };
  std::vector<Candidate> candidates;
  for (WireHold* h : holding_) {
    Duration stalled = h->stalledFor(now);
    if (stalled >= stallGrace || (h->bigSince_ && now - *h->bigSince_ >= stallGrace))
      candidates.push_back({h->shared_from_this(), stalled, h->total()});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.stalled != b.stalled) return a.stalled > b.stalled;
    return a.total > b.total;
  });
  for (auto& c : candidates) {
    if (total_ <= settings_.most) break;
    if (!c.hold->ended_) dropAndKill(*c.hold);
  }
  return hold == nullptr || !hold->ended_;
}

void WireBudget::drop(WireHold& hold) {
  if (hold.ended_) return;
  std::uint64_t before = hold.total();
  hold.ended_ = true;
  hold.inHeld_ = hold.queuedBytes_ = hold.behindBytes_ = 0;
  hold.bigSince_.reset();
  hold.overSince_.reset();
  if (hold.inWaiting_) {
    waiting_.erase(hold.waitingAt_);
    hold.inWaiting_ = false;
  }
  hold.onRoom_ = nullptr;
  hold.wantsRoom_ = false;
  changed(hold, before);
}

void WireBudget::dropAndKill(WireHold& hold) {
  drop(hold);
  auto kill = std::move(hold.kill_);
  hold.kill_ = nullptr;
  if (kill) kill();
}

void WireBudget::sweep() {
  auto now = clock_();
  std::vector<std::shared_ptr<WireHold>> holds;
  for (WireHold* h : holding_) holds.push_back(h->shared_from_this());
  for (auto& h : holds) {
    if (h->ended_) continue;
    bool overTooLong = h->overSince_ && now - *h->overSince_ >= overFor;
    bool stuckIn = h->inHeld_ > 0 && now - h->inProgressAt_ >= stuckInFor;
    if (overTooLong || stuckIn) dropAndKill(*h);
  }
  fit(now, nullptr);
  if (holding_.empty() && sweeper_) {
    sweeper_->cancel();
    sweeper_.reset();
  }
}

WireHold::WireHold(Key, WireBudget& budget, std::function<void()> kill, TimePoint now)
    : budget_(&budget), kill_(std::move(kill)), inProgressAt_(now), outProgressAt_(now) {}

WireHold::~WireHold() {
  // A budget that went first has already unlinked its holds.
  if (inHolding_) {
    budget_->total_ -= total();
    budget_->holding_.erase(holdingAt_);
  }
  if (inWaiting_) budget_->waiting_.erase(waitingAt_);
}

bool WireHold::addOut(std::uint64_t n, bool toQueued) {
  if (ended_) return false;
  auto now = budget_->clock_();
  std::uint64_t before = total();
  if (queuedBytes_ + behindBytes_ == 0) {
    outProgressAt_ = now;
    movedSinceMark_ = 0;
  }
  (toQueued ? queuedBytes_ : behindBytes_) += n;
  over(now);
  budget_->changed(*this, before);
  auto self = shared_from_this();
  return budget_->fit(now, this);
}

bool WireHold::queued(std::uint64_t n) { return addOut(n, true); }
bool WireHold::behind(std::uint64_t n) { return addOut(n, false); }

void WireHold::sent(std::uint64_t n) {
  if (ended_) return;
  auto now = budget_->clock_();
  std::uint64_t before = total();
  queuedBytes_ -= std::min(n, queuedBytes_);
  moved(n, now);
  over(now);
  budget_->changed(*this, before);
  if (wantsRoom_ && queuedBytes_ < WireBudget::wakeMark) {
    wantsRoom_ = false;
    if (budget_->hasRoom()) {
      auto onRoom = std::move(onRoom_);
      onRoom_ = nullptr;
      if (onRoom) budget_->post(std::move(onRoom));
    } else if (!inWaiting_) {
      waitingAt_ = budget_->waiting_.insert(budget_->waiting_.end(), this);
      inWaiting_ = true;
    }
  }
}

void WireHold::lessBehind(std::uint64_t n) {
  if (ended_) return;
  auto now = budget_->clock_();
  std::uint64_t before = total();
  behindBytes_ -= std::min(n, behindBytes_);
  over(now);
  budget_->changed(*this, before);
}

bool WireHold::incoming(std::uint64_t n) {
  if (ended_) return false;
  auto now = budget_->clock_();
  if (n == 0 || inHeld_ == 0 || n >= inMark_ + 16384 || n < inMark_) {
    inProgressAt_ = now;
    inMark_ = n;
  }
  std::uint64_t before = total();
  std::uint64_t old = inHeld_;
  inHeld_ = n;
  budget_->changed(*this, before);
  if (n <= old) return true;
  auto self = shared_from_this();
  return budget_->fit(now, this);
}

void WireHold::moved(std::uint64_t n, TimePoint now) {
  movedSinceMark_ += n;
  if (queuedBytes_ + behindBytes_ == 0 || movedSinceMark_ >= 65536) {
    outProgressAt_ = now;
    movedSinceMark_ = 0;
  }
}

void WireHold::over(TimePoint now) {
  if (queuedBytes_ + behindBytes_ > budget_->settings_.eachOut) {
    if (!overSince_) overSince_ = now;
  } else {
    overSince_.reset();
  }
}

WireBudget::Duration WireHold::stalledFor(TimePoint now) const {
  WireBudget::Duration out{0};
  if (queuedBytes_ + behindBytes_ >= 1 && now - outProgressAt_ > WireBudget::Duration{0}) out = now - outProgressAt_;
  if (inHeld_ > 0) out = std::max(out, now - inProgressAt_);
  return out;
}

void WireHold::whenRoom(std::function<void()> onRoom) {
  if (ended_) return;
  onRoom_ = std::move(onRoom);
  if (queuedBytes_ < WireBudget::wakeMark) {
    if (budget_->hasRoom()) {
      auto task = std::move(onRoom_);
      onRoom_ = nullptr;
      budget_->post(std::move(task));
    } else if (!inWaiting_) {
      waitingAt_ = budget_->waiting_.insert(budget_->waiting_.end(), this);
      inWaiting_ = true;
    }
  } else {
    wantsRoom_ = true;
  }
}

void WireHold::close() {
  budget_->drop(*this);
  kill_ = nullptr;
}

}  // namespace relay
