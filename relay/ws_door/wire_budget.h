#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace relay {

// How long to hold a chunk that goes out or comes in; the relay's traffic accounting answers this and counts
// the bytes as it answers.
class TrafficPacer {
 public:
  virtual ~TrafficPacer() = default;
  virtual std::chrono::microseconds outWait(std::int64_t bytes) = 0;
  virtual std::chrono::microseconds inWait(std::int64_t bytes) = 0;
};

class WireHold;

struct WireSettings {
  std::uint64_t eachOut = 8388608;
  std::uint64_t most = 67108864;
  TrafficPacer* traffic = nullptr;
};

// Bounds the bytes that all connections sharing it hold in memory (waiting to go out, kept back by a hub
// socket, or part of an incomplete incoming message), and each connection's outgoing backlog. When a
// connection stalls, grows too big or the whole budget is over, it drops connections, stalled ones first,
// through the kill action each gave when it opened its hold. Lives on the relay's one event loop.
class WireBudget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Duration = std::chrono::steady_clock::duration;

  static constexpr std::uint64_t defaultMost = 67108864;
  static constexpr std::uint64_t defaultEachOut = 8388608;
  static constexpr std::uint64_t wakeMark = 262144;
  static constexpr std::chrono::seconds overFor{10};
  static constexpr std::chrono::seconds stuckInFor{20};
  static constexpr std::chrono::seconds stallGrace{2};

  using Settings = WireSettings;

  // The clock defaults to the steady system clock; tests give their own.
  explicit WireBudget(boost::asio::any_io_executor executor, Settings settings = {}, Clock clock = {});
  ~WireBudget();
  WireBudget(const WireBudget&) = delete;
  WireBudget& operator=(const WireBudget&) = delete;

  // One budget per process with the defaults and no traffic pacing, made on first use.
  static WireBudget& shared(boost::asio::any_io_executor executor);

  std::shared_ptr<WireHold> open(std::function<void()> kill);
  void sweep();

  bool hasRoom() const { return total_ < settings_.most; }
  std::uint64_t total() const { return total_; }
  std::uint64_t most() const { return settings_.most; }
  std::uint64_t eachOut() const { return settings_.eachOut; }
  TrafficPacer* traffic() const { return settings_.traffic; }
  std::size_t holdingCount() const { return holding_.size(); }
  bool sweeping() const { return sweeper_ != nullptr; }
  std::chrono::steady_clock::time_point now() const { return clock_(); }
  const boost::asio::any_io_executor& executor() const { return executor_; }

 private:
  friend class WireHold;
  bool isBig(const WireHold& hold) const;
  void changed(WireHold& hold, std::uint64_t before);
  void roomMade();
  bool fit(std::chrono::steady_clock::time_point now, WireHold* hold);
  void drop(WireHold& hold);
  void dropAndKill(WireHold& hold);
  void post(std::function<void()> task);
  void startSweeper();
  void armSweeper();

  boost::asio::any_io_executor executor_;
  Settings settings_;
  Clock clock_;
  std::uint64_t total_ = 0;
  std::list<WireHold*> holding_;
  std::list<WireHold*> waiting_;
  std::unique_ptr<boost::asio::steady_timer> sweeper_;
  bool roomTaskQueued_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One connection's share of a budget.
class WireHold : public std::enable_shared_from_this<WireHold> {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  ~WireHold();

  // Outgoing bytes handed to the connection (queued) or kept back by its hub socket (behind); false when the
  // hold has ended, also when the budget dropped it to make room.
  bool queued(std::uint64_t n);
  bool behind(std::uint64_t n);
  // Queued bytes that have passed into the raw connection.
  void sent(std::uint64_t n);
  // A hub socket handed n kept-back bytes on, or let them go.
  void lessBehind(std::uint64_t n);
  // The open incoming message now holds n payload bytes; false once the hold has ended.
  bool incoming(std::uint64_t n);
  WireBudget::Duration stalledFor(TimePoint now) const;
  // Calls onRoom once, as its own task, when fewer than the wake mark wait here and the budget has room.
  void whenRoom(std::function<void()> onRoom);
  void close();

  // Ended by close or drop, or because its budget is gone.
  bool ended() const { return ended_ || budgetGone(); }
  std::uint64_t queuedBytes() const { return queuedBytes_; }
  std::uint64_t behindBytes() const { return behindBytes_; }
  std::uint64_t inHeld() const { return inHeld_; }
  std::uint64_t total() const { return inHeld_ + queuedBytes_ + behindBytes_; }
  // Above the larger of the budget's most / 32 and 1 MiB: first in line to be dropped when the budget is
  // over.
  bool big() const { return bigSince_.has_value(); }
  WireBudget& budget() const { return *budget_; }

 private:
  friend class WireBudget;
  struct Key {};

 public:
  WireHold(Key, WireBudget& budget, std::function<void()> kill, TimePoint now);

 private:
  bool addOut(std::uint64_t n, bool toQueued);
  bool budgetGone() const { return budgetAlive_.expired(); }
  void moved(std::uint64_t n, TimePoint now);
  void over(TimePoint now);

  WireBudget* budget_;
  std::weak_ptr<bool> budgetAlive_;
  std::function<void()> kill_;
  std::uint64_t inHeld_ = 0;
  std::uint64_t queuedBytes_ = 0;
  std::uint64_t behindBytes_ = 0;
  std::uint64_t inMark_ = 0;
  std::uint64_t movedSinceMark_ = 0;
  TimePoint inProgressAt_;
  TimePoint outProgressAt_;
  std::optional<TimePoint> overSince_;
  std::optional<TimePoint> bigSince_;
  bool ended_ = false;
  bool wantsRoom_ = false;
  std::function<void()> onRoom_;
  bool inHolding_ = false;
  std::list<WireHold*>::iterator holdingAt_;
  bool inWaiting_ = false;
  std::list<WireHold*>::iterator waitingAt_;
};

}  // namespace relay
