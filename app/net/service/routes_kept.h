#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/net/switchboard/fs_store.h"
#include "app/net/switchboard/transport_records.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/task.h"

namespace net {

// The switchboard's route use kept across restarts: read once at start, written 8 s after a burst of
// changes and once at shutdown, one file ("used") in the kept folder of kind "routes".
class RoutesKept {
 public:
  using Used = base::LinkedMap<std::string, RouteUse>;
  using Source = std::function<Used()>;

  RoutesKept(std::shared_ptr<FsStore> store, std::string me, base::Clock& clock = base::Clock::current());
  ~RoutesKept();

  // Never fails: anything unreadable gives an empty history.
  base::Task<Used> read();
  void changed(Source source);
  base::Task<void> flush();
  void dispose() { timer_.cancel(); }
  base::Task<void> wipe();
  static base::Task<void> forget(std::shared_ptr<FsStore> store);

  static constexpr base::Millis writeDelay{8'000};
  static constexpr std::size_t most = 200;

 private:
  base::Task<void> write(Used used);

  std::shared_ptr<FsStore> store_;
  std::string me_;
  base::Clock& clock_;
  Source source_;
  base::Timer timer_;
  bool wiped_ = false;
  base::Task<void> chain_;
  base::Lifetime lifetime_;
};

}  // namespace net
