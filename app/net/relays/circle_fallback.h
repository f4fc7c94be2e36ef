#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/net/relays/official_relays.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// A stay on a circle's relays: where the account came from and the circle relay it uses now.
struct OnCircleRelays {
  std::string circle;
  std::string name;
  std::string from;
  std::string to;
  std::string via;
  std::string host;

  static std::optional<OnCircleRelays> fromJson(const base::Json& value);
  base::OrderedJson toJson() const;
};

// One way of moving onto a circle's relays.
struct CircleFallbackPlan {
  std::string circle;
  std::string name;
  std::vector<std::string> relays;
};

// Watches the official relays while the account uses one: when none answers for 30 s it may move onto
// circle relays; on a circle's relay it moves back as soon as an official relay answers.
class CircleFallback {
 public:
  struct Ports {
    std::function<std::string()> hubUrl;
    std::function<std::optional<std::string>()> hubUp;  // the relay carrier's address while it is up
    std::function<base::Task<void>(std::string address)> setHub;
    std::function<void(const std::string& event)> note;
    std::function<std::vector<std::string>()> circles;  // the joined circles, in order
    std::function<std::vector<std::string>(const std::string& circle)> relaysOf;
  };
  using Read = std::function<std::string(const std::string&)>;
  using Set = std::function<void(const std::string&, const std::string&)>;

  CircleFallback(Ports ports, OfficialRelays& officials, std::string defaultHub,
                 base::Clock& clock = base::Clock::current());
  static CircleFallback& instance();

  void start(Read read, Set set, std::function<bool()> busy);
  void restore(Read read, Set set);
  base::Task<std::optional<std::string>> look();
  base::Task<std::vector<CircleFallbackPlan>> plans();
  const std::optional<OnCircleRelays>& record() const { return record_; }
  base::Stream<int>& changes() { return changes_; }

  static constexpr base::Millis every{10'000};
  static constexpr std::int64_t awayAfterMs = 30'000;

 private:
  base::Task<std::optional<std::string>> lookNow();
  base::Task<std::optional<std::vector<std::string>>> answering();
  base::Task<std::optional<std::string>> away();
  base::Task<std::optional<std::string>> back(OnCircleRelays record, std::vector<std::string> answering);
  void keep();
  bool isBusy() const;

  Ports ports_;
  OfficialRelays& officials_;
  std::string defaultHub_;
  base::Clock& clock_;
  Read read_;
  Set set_;
  std::function<bool()> busy_;
  bool running_ = false;
  std::optional<std::int64_t> unreachableSince_;
  std::optional<OnCircleRelays> record_;
  base::Timer timer_;
  base::Stream<int> changes_;
  base::Lifetime lifetime_;
};

}  // namespace net
