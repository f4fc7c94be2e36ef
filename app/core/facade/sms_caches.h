#pragma once

// The facade's caches of pending or finished requests. Internal to the facade.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/facade/sms.h"
#include "base/linked_map.h"

namespace core {

struct Sms::Caches {
  base::LinkedMap<std::int64_t, base::Task<std::optional<base::Bytes>>> parts;
  base::LinkedMap<std::string, base::Task<std::optional<base::Bytes>>> photos;
  base::LinkedMap<std::int64_t, base::Task<base::Millis>> voiceLengths;
  base::LinkedMap<std::int64_t, base::Task<VideoPreview>> previews;
};

// The request under `key`, moved to the newest place, or a new one from `start`; the oldest beyond `limit`
// are dropped. A request that fails or whose value `keep` refuses leaves the cache once done (when it is
// still the one cached), so the next ask starts afresh.
template <typename K, typename V>
base::Task<V> cachedRequest(base::LinkedMap<K, base::Task<V>>& cache, const K& key, std::size_t limit,
                            const std::function<base::Task<V>()>& start, std::function<bool(const V&)> keep,
                            std::weak_ptr<char> alive) {
  std::optional<base::Task<V>> request = cache.take(key);
  if (!request) request = start();
  cache.put(key, *request);
  cache.dropOldestBeyond(limit);
  std::weak_ptr<base::detail::State<V>> weak = request->state();
  auto* map = &cache;
  request->whenDone([map, key, weak, keep = std::move(keep), alive] {
    auto done = weak.lock();
    if (alive.expired() || !done) return;
    if (!done->error && done->value && keep(*done->value)) return;
    done->observed = true;
    auto* current = map->find(key);
    if (current && current->state() == done) map->erase(key);
  });
  return *request;
}

}  // namespace core
