#include "app/core/feed/conversation_feed.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "app/core/records/shape_error.h"
#include "base/log.h"

namespace core {
namespace {

constexpr base::Millis kLongestRetry{30'000};

// Items not seen yet in this load, or at least as new as the row seen under their id; each is recorded.
ConversationFeed::Rows newerOf(std::unordered_map<std::int64_t, Moment>& seen,
                               const ConversationFeed::Rows& items) {
  ConversationFeed::Rows fresh;
  for (const auto& item : items) {
    auto [at, added] = seen.try_emplace(item.id, item.date);
    if (added || item.date >= at->second) {
      at->second = item.date;
      fresh.push_back(item);
    }
  }
  return fresh;
}

// The earliest date among the rows that are not pinned.
std::optional<Moment> oldest(const ConversationFeed::Rows& items) {
  std::optional<Moment> out;
  for (const auto& item : items)
    if (!item.pinned && (!out || item.date < *out)) out = item.date;
  return out;
}

}  // namespace

ConversationFeed::ConversationFeed(Sms& sms, bool archived, RowsHook onRows, base::Clock& clock)
    : sms_(sms), archived_(archived), onRows_(std::move(onRows)), clock_(clock) {
  changedThreads_ = sms_.changed().listen([this](std::int64_t thread) { changed(thread); });
  readThreads_ = sms_.read().listen([this](std::int64_t thread) { refresh(thread); });
}

ConversationFeed::~ConversationFeed() {
  dispose();
}

std::optional<Moment> ConversationFeed::floor() const {
  return more_ ? floorDate_ : std::nullopt;
}

void ConversationFeed::say() {
  if (!disposed_) changes_.add(++said_);
}

void ConversationFeed::unwait() {
  soon_.cancel();
  deadline_.cancel();
}

void ConversationFeed::quiet() {
  slowTimer_.cancel();
  slow_ = false;
}

void ConversationFeed::setRows(Rows rows) {
  all_ = std::make_shared<const Rows>(std::move(rows));
}

void ConversationFeed::later(base::Millis delay) {
  if (disposed_) return;
  auto fire = [this] { catchUp(); };
  soon_ = base::Timer(delay, fire, clock_);
  if (!deadline_.isActive()) deadline_ = base::Timer(kCatchUpDeadline, fire, clock_);
}

void ConversationFeed::changed(std::int64_t thread) {
  stale_ = true;
  if (thread != -1) pending_.set(thread, true);
  later(kChangedDelay);
}

void ConversationFeed::refresh(std::int64_t thread) {
  if (thread == -1) {
    changed();
    return;
  }
  pending_.set(thread, true);
  later(kRefreshDelay);
}

void ConversationFeed::patch(std::int64_t thread, const Change& change) {
  patchAll(ThreadIds{thread}, change);
}

void ConversationFeed::patchAll(const ThreadIds& threads, const Change& change) {
  if (!all_ || threads.empty()) return;
  Rows rows = *all_;
  for (auto& row : rows)
    if (threads.count(row.id)) row = change(row);
  setRows(std::move(rows));
  say();
}

void ConversationFeed::remove(const std::vector<std::int64_t>& threads) {
  if (!all_ || threads.empty()) return;
  const ThreadIds gone(threads.begin(), threads.end());
  Rows rows = *all_;
  std::erase_if(rows, [&](const Conversation& row) { return gone.count(row.id) != 0; });
  setRows(std::move(rows));
  say();
}

void ConversationFeed::dispose() {
  if (disposed_) return;
  disposed_ = true;
  slowTimer_.cancel();
  unwait();
  changedThreads_.cancel();
  readThreads_.cancel();
  changes_.close();
}

base::Task<void> ConversationFeed::load() {
  co_await base::boundTo(lifetime_);
  const std::uint64_t generation = ++generation_;
  loading_ = true;
  unwait();
  stale_ = false;
  pending_.clear();
  slowTimer_ = base::Timer(
      kSlowAfter,
      [this, generation] {
        if (current(generation) && !slow_) {
          slow_ = true;
          say();
        }
      },
      clock_);

  try {
    if (archived_) {
      PageQuery query;
      query.archived = true;
      ConversationPage page = co_await sms_.conversationsPage(query);
      if (current(generation)) {
        if (onRows_) onRows_(page.items);
        quiet();
        setRows(std::move(page.items));
        error_.reset();
        more_ = false;
        ++wholeCount_;
        say();
      }
    } else {
      std::unordered_map<std::int64_t, Moment> seen;
      std::optional<std::int64_t> offset = 0;
      while (offset) {
        PageQuery query;
        query.offset = *offset;
        query.limit = *offset == 0 ? kFirstPage : kLaterPages;
        query.pinned = *offset == 0;
        ConversationPage page = co_await sms_.conversationsPage(query);
        if (!current(generation)) break;
        // A page that does not move on would ask for itself for ever.
        if (page.next && *page.next <= *offset) throw ShapeError("the conversation list did not move on");
        Rows fresh = newerOf(seen, page.items);
        if (onRows_) onRows_(page.items);
        const bool last = !page.next;
        ThreadIds only;
        if (last)
          for (const auto& [id, date] : seen)
            only.insert(id);
        setRows(mergeConversations(all_.get(), fresh, last ? &only : nullptr));
        error_.reset();
        more_ = !last;
        floorDate_ = last ? std::nullopt : (page.floor ? page.floor : oldest(page.items));
        if (last) ++wholeCount_;
        if (*offset == 0) quiet();
        say();
        offset = page.next;
      }
    }
  } catch (const std::exception& e) {
    if (current(generation)) {
      if (!all_) setRows({});
      error_ = e.what();
      more_ = false;
      say();
    }
  }

  if (generation != generation_) co_return;
  const bool wasSlow = slow_;
  quiet();
  loading_ = false;
  if (wasSlow) say();
  if (!disposed_ && (stale_ || !pending_.empty())) later(base::Millis(0));
}

base::Task<void> ConversationFeed::catchUp() {
  co_await base::boundTo(lifetime_);
  unwait();
  if (disposed_ || loading_) co_return;
  if (archived_ || !all_ || pending_.size() > kMostSingleFetches) {
    co_await load();
    co_return;
  }
  const std::uint64_t generation = generation_;
  const bool stale = stale_;
  if (!stale && pending_.empty()) co_return;
  base::LinkedMap<std::int64_t, bool> pending = std::move(pending_);
  stale_ = false;
  pending_.clear();

  // What the backend says now; it is laid over the rows as they are at the end, so local patches made
  // meanwhile are kept for the rows the backend did not report again.
  Rows fetched;
  ThreadIds gone;
  std::optional<ThreadIds> only;
  bool whole = false;
  bool failed = false;
  try {
    if (stale) {
      PageQuery query;
      query.limit = kFirstPage;
      query.pinned = true;
      ConversationPage page = co_await sms_.conversationsPage(query);
      if (!current(generation)) co_return;
      if (onRows_) onRows_(page.items);
      whole = !page.next;
      if (whole) {
        only.emplace();
        for (const auto& row : page.items)
          only->insert(row.id);
        pending.clear();
      } else {
        for (const auto& row : page.items)
          pending.erase(row.id);
      }
      fetched = std::move(page.items);
    }
    for (const std::int64_t id : pending.keys()) {
      std::optional<Conversation> row = co_await sms_.conversation(id);
      if (!current(generation)) co_return;
      if (row) {
        if (onRows_) onRows_(Rows{*row});
        std::erase_if(fetched, [id](const Conversation& r) { return r.id == id; });
        fetched.push_back(std::move(*row));
        gone.erase(id);
      } else {
        gone.insert(id);
      }
    }
  } catch (const std::exception& e) {
    failed = true;
    base::log::warning("feed", std::string("catching up failed: ") + e.what());
  }

  if (failed) {
    // What was asked for is still owed: the stale mark and the ids go back, and the next try waits longer
    // each time the backend keeps failing.
    if (!current(generation)) co_return;
    stale_ = stale_ || stale;
    for (const std::int64_t id : pending.keys())
      pending_.set(id, true);
    retryDelay_ = std::min(kLongestRetry, retryDelay_.count() == 0 ? kCatchUpDeadline : retryDelay_ * 2);
    soon_ = base::Timer(
        retryDelay_, [this] { catchUp(); }, clock_);
    co_return;
  }
  retryDelay_ = base::Millis(0);
  if (!all_) co_return;
  Rows rows = mergeConversations(all_.get(), fetched, only ? &*only : nullptr);
  if (!gone.empty()) std::erase_if(rows, [&](const Conversation& row) { return gone.count(row.id) != 0; });
  setRows(std::move(rows));
  if (whole) {
    more_ = false;
    ++wholeCount_;
  }
  error_.reset();
  say();
}

}  // namespace core
