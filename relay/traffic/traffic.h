#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json.h"
#include "relay/host_limits/relay_host_limits.h"
#include "relay/traffic/drive_space.h"
#include "relay/ws_door/wire_budget.h"

namespace relay {

enum class TrafficKind { messages, files, hops, history };
enum class TrafficSpan { minute, hour, day };

struct RoomUsage {
  std::int64_t up = 0;
  std::int64_t down = 0;
  std::int64_t disk = 0;
};

// The usage of one month, in total and per share key (insertion order, at most maxKeys keys).
struct HostUsage {
  static constexpr std::size_t maxKeys = 5000;

  std::string month;
  std::int64_t up = 0;
  std::int64_t down = 0;
  std::vector<std::pair<std::string, RoomUsage>> byRoom;

  // The usage month of a moment in local time: before the reset day it is the previous calendar month.
  static std::string monthOf(std::chrono::system_clock::time_point when, int resetDay);
  // Local midnight of the reset day in the month after the usage month.
  static std::chrono::system_clock::time_point nextReset(std::string_view month, int resetDay);
  static std::optional<HostUsage> fromJson(const base::OrderedJson& value);
  static std::optional<HostUsage> decode(std::string_view text);
  base::OrderedJson toJson() const;

  RoomUsage* find(std::string_view key);
  // The key's usage, added empty when missing.
  RoomUsage& room(const std::string& key);
};

// One direction's rate limiter; a reservation is never refused, the caller waits and later callers find the
// debt.
class TokenBucket {
 public:
  static constexpr std::int64_t leastCap = 16384;
  std::int64_t rate() const { return rate_; }
  double level() const { return level_; }
  void setRate(std::int64_t rate, std::int64_t nowMicros);
  std::chrono::microseconds reserve(std::int64_t n, std::int64_t nowMicros);
  void startAt(std::int64_t nowMicros) { at_ = nowMicros; }

 private:
  std::int64_t cap() const { return rate_ > 0 ? std::max(rate_ / 4, leastCap) : 0; }
  void refill(std::int64_t nowMicros);
  std::int64_t rate_ = 0;
  double level_ = 0;
  std::int64_t at_ = 0;
};

// Accounts a hosted relay's traffic and enforces its limits: monthly usage per share key and kind, short
// series for a dashboard, token buckets both ways, a trickle once the month's cap is reached, disk shares,
// and the free space of the relay's drive. Runs on the relay's one event loop.
class Traffic : public TrafficPacer {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  using Sample = std::pair<std::int64_t, std::int64_t>;
  static constexpr std::int64_t trickle = 16384;

  Traffic(boost::asio::any_io_executor executor, std::optional<std::filesystem::path> watched, RelayHostLimits limits,
          std::optional<std::filesystem::path> file, Clock clock = {});
  ~Traffic() override;

  void start();
  void close();
  void setLimits(RelayHostLimits limits);

  std::chrono::microseconds outWait(std::int64_t n) override;
  std::chrono::microseconds inWait(std::int64_t n) override;

  void room(std::string_view name, std::int64_t up = 0, std::int64_t down = 0);
  void kind(TrafficKind kind, std::int64_t n);
  std::string keyOf(std::string_view name) const;
  void circles(const std::vector<std::pair<std::string, std::vector<std::string>>>& map);
  void roomsKeep(const std::vector<std::pair<std::string, std::int64_t>>& map);
  bool mayKeep(std::string_view name, std::int64_t n) const;
  std::int64_t keptBy(std::string_view key) const;
  std::int64_t keptAll() const;
  std::vector<std::string> shareKeys() const;
  RelayHostLimits::Shares shares() const;
  bool capped() const;
  Sample rate() const;
  std::vector<Sample> series(TrafficSpan span) const;
  std::array<std::int64_t, 4> kinds() const;
  const HostUsage& usage() const { return usage_; }
  const std::optional<DriveSpace>& drive() const { return drive_; }
  bool driveLow() const { return driveLow_; }
  const RelayHostLimits& limits() const { return limits_; }

  void save();
  void lookAtDrive();
  void tick();

 private:
  std::int64_t nowMicros() const;
  void rates();
  void count(std::int64_t n, bool up);
  void rollMonth();
  void arm();

  boost::asio::any_io_executor executor_;
  std::optional<std::filesystem::path> watched_;
  RelayHostLimits limits_;
  std::optional<std::filesystem::path> file_;
  Clock clock_;
  TokenBucket up_;
  TokenBucket down_;
  HostUsage usage_;
  std::unique_ptr<boost::asio::steady_timer> timer_;
  bool changed_ = false;
  bool closed_ = false;
  std::int64_t secondUp_ = 0;
  std::int64_t secondDown_ = 0;
  std::int64_t second_ = 0;
  std::int64_t ticks_ = 0;
  std::deque<Sample> perSecond_;
  std::deque<Sample> perMinute_;
  std::deque<Sample> perQuarter_;
  Sample minuteSum_{0, 0};
  int minuteSeconds_ = 0;
  Sample quarterSum_{0, 0};
  int quarterMinutes_ = 0;
  std::vector<std::string> circleKeys_;
  std::unordered_map<std::string, std::string> members_;
  std::array<std::int64_t, 4> kinds_{};
  std::optional<DriveSpace> drive_;
  bool driveLow_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace relay
