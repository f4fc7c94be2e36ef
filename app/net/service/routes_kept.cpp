#include "app/net/service/routes_kept.h"

#include <algorithm>

#include "base/json.h"

namespace net {
namespace {

constexpr std::int64_t kWeekMs = 604'800'000;
constexpr std::int64_t kDayMs = 86'400'000;

bool routeName(const base::Json& v) {
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  return !s.empty() && s.size() <= 12 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

bool peerId(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<std::int64_t> timeOf(const base::Json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return std::nullopt;
  const auto t = v.get<std::int64_t>();
  if (t < 1) return std::nullopt;
  return t;
}

base::Json routeOrNull(const std::optional<std::string>& route) {
  return route ? base::Json(*route) : base::Json(nullptr);
}

base::Json timeOrNull(const std::optional<std::int64_t>& at) {
  return at ? base::Json(*at) : base::Json(nullptr);
}

// Plain code, not a coroutine: GCC 12 mishandles structured bindings inside coroutine frames.
RoutesKept::Used usedFrom(const std::string& text, const std::string& me, std::int64_t now) {
  RoutesKept::Used out;
  const auto value = base::parseJson(text);
  if (!value || !value->is_object() || !value->contains("v") || (*value)["v"] != 1 ||
      !value->contains("me") || (*value)["me"] != me || !value->contains("u") || !(*value)["u"].is_object())
    return out;
  std::vector<std::pair<std::string, RouteUse>> kept;
  for (const auto& [id, item] : (*value)["u"].items()) {
    if (!peerId(id) || !item.is_array() || item.size() != 4) continue;
    RouteUse use;
    if (routeName(item[0])) {
      if (auto at = timeOf(item[1])) {
        use.sentBy = item[0].get<std::string>();
        use.sentAt = at;
      }
    }
    if (routeName(item[2])) {
      if (auto at = timeOf(item[3])) {
        use.cameBy = item[2].get<std::string>();
        use.cameAt = at;
      }
    }
    const auto last = use.last();
    if (!last || now - *last > kWeekMs || *last - now > kDayMs) continue;
    kept.emplace_back(id, use);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return *a.second.last() < *b.second.last(); });
  if (kept.size() > RoutesKept::most) kept.erase(kept.begin(), kept.end() - RoutesKept::most);
  for (auto& [id, use] : kept)
    out.set(id, use);
  return out;
}

}  // namespace

RoutesKept::RoutesKept(std::shared_ptr<FsStore> store, std::string me, base::Clock& clock)
    : store_(std::move(store)), me_(std::move(me)), clock_(clock) {}

RoutesKept::~RoutesKept() = default;

base::Task<RoutesKept::Used> RoutesKept::read() {
  co_await base::boundTo(lifetime_);
  Used out;
  std::optional<std::string> text;
  try {
    text = co_await store_->read("used");
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
    co_return out;
  }
  co_return usedFrom(text.value_or(""), me_, clock_.epochMs());
}

void RoutesKept::changed(Source source) {
  source_ = std::move(source);
  if (wiped_ || timer_.isActive()) return;
  timer_ = base::Timer(
      writeDelay, [this] { flush().whenDone([] {}); }, clock_);
}

base::Task<void> RoutesKept::write(Used used) {
  co_await base::boundTo(lifetime_);
  if (wiped_) co_return;
  const std::int64_t now = clock_.epochMs();
  base::OrderedJson u = base::OrderedJson::object();
  for (const auto& [id, use] : used) {
    const auto last = use.last();
    if (!last || now - *last >= kWeekMs) continue;
    u[id] = base::OrderedJson::array(
        {routeOrNull(use.sentBy), timeOrNull(use.sentBy ? use.sentAt : std::nullopt), routeOrNull(use.cameBy),
         timeOrNull(use.cameBy ? use.cameAt : std::nullopt)});
  }
  base::OrderedJson record = base::OrderedJson::object();
  record["v"] = 1;
  record["me"] = me_;
  record["u"] = std::move(u);
  try {
    co_await store_->write("used", base::compact(record));
  } catch (const base::Cancelled&) {
    throw;
  } catch (...) {
  }
}

base::Task<void> RoutesKept::flush() {
  timer_.cancel();
  auto source = std::exchange(source_, nullptr);
  if (!source || wiped_) {
    if (!chain_.valid()) co_return;
    co_await chain_;
    co_return;
  }
  base::Task<void> previous = chain_;
  Used used = source();
  base::Completer<void> done;
  chain_ = done.task();
  co_await base::boundTo(lifetime_);
  if (previous.valid()) {
    try {
      co_await previous;
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  co_await write(std::move(used));
  done.complete();
}

base::Task<void> RoutesKept::wipe() {
  co_await base::boundTo(lifetime_);
  wiped_ = true;
  timer_.cancel();
  source_ = nullptr;
  if (chain_.valid()) {
    try {
      co_await chain_;
    } catch (const base::Cancelled&) {
      throw;
    } catch (...) {
    }
  }
  co_await forget(store_);
}

base::Task<void> RoutesKept::forget(std::shared_ptr<FsStore> store) {
  co_await store->write("used", "");
}

}  // namespace net
