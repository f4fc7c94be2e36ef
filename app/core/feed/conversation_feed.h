#pragma once

// The conversation list's cache of rows: loads them page by page, keeps them newest first, patches them
// when the user acts, and catches up with the backend when the facade reports changed threads, folding
// bursts of change events into few requests. Screens listen to changes() and read rows() — a snapshot
// that never changes under them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/sms.h"
#include "app/core/feed/merge_conversations.h"
#include "base/clock.h"
#include "base/linked_map.h"
#include "base/stream.h"
#include "base/task.h"

namespace core {

class ConversationFeed {
 public:
  using Rows = std::vector<Conversation>;
  // Told every batch of rows the feed receives from the backend, before it merges them.
  using RowsHook = std::function<void(const Rows&)>;

  static constexpr base::Millis kSlowAfter{350};
  static constexpr base::Millis kChangedDelay{250};
  static constexpr base::Millis kRefreshDelay{60};
  static constexpr base::Millis kCatchUpDeadline{1000};
  static constexpr std::int64_t kFirstPage = 40;
  static constexpr std::int64_t kLaterPages = 250;
  static constexpr std::size_t kMostSingleFetches = 12;

  // Follows the facade's changed and read threads for as long as it lives.
  ConversationFeed(Sms& sms, bool archived, RowsHook onRows, base::Clock& clock = base::Clock::current());
  ~ConversationFeed();
  ConversationFeed(const ConversationFeed&) = delete;
  ConversationFeed& operator=(const ConversationFeed&) = delete;

  // One event per change of what the feed shows, in order; the value counts the changes.
  base::Stream<std::uint64_t>& changes() { return changes_; }

  bool archived() const { return archived_; }
  // Newest first; none until the first load has produced rows or failed.
  std::shared_ptr<const Rows> rows() const { return all_; }
  const std::optional<std::string>& error() const { return error_; }
  bool slow() const { return slow_; }
  bool more() const { return more_; }
  std::int64_t wholeCount() const { return wholeCount_; }
  // While rows are still missing: the date they are known down to.
  std::optional<Moment> floor() const;
  bool loading() const { return loading_; }

  // Loads the whole list again; ends when done or overtaken by a newer load.
  base::Task<void> load();
  void changed(std::int64_t thread = -1);
  void refresh(std::int64_t thread);
  using Change = std::function<Conversation(const Conversation&)>;
  void patch(std::int64_t thread, const Change& change);
  void patchAll(const ThreadIds& threads, const Change& change);
  void remove(const std::vector<std::int64_t>& threads);
  void dispose();

 private:
  bool current(std::uint64_t generation) const { return !disposed_ && generation == generation_; }
  void say();
  void unwait();
  void later(base::Millis delay);
  void quiet();
  base::Task<void> catchUp();
  void setRows(Rows rows);

  Sms& sms_;
  bool archived_;
  RowsHook onRows_;
  base::Clock& clock_;

  std::shared_ptr<const Rows> all_;
  std::optional<std::string> error_;
  bool slow_ = false;
  bool more_ = false;
  std::int64_t wholeCount_ = 0;
  std::optional<Moment> floorDate_;
  bool disposed_ = false;
  std::uint64_t generation_ = 0;
  bool loading_ = false;
  base::Timer slowTimer_;
  bool stale_ = false;
  base::LinkedMap<std::int64_t, bool> pending_;
  base::Timer soon_;
  base::Timer deadline_;
  base::Millis retryDelay_{0};

  base::Stream<std::uint64_t> changes_;
  std::uint64_t said_ = 0;
  base::Subscription changedThreads_;
  base::Subscription readThreads_;
  // Declared last: going first on destruction, it stops every coroutine of this feed before the rest goes.
  base::Lifetime lifetime_;
};

}  // namespace core
