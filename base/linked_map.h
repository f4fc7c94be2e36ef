#pragma once

// A map that remembers the order keys came in: iteration runs oldest first. Capped tables and memories
// drop from the front. `set` keeps an existing key in its place; `put` moves it to the newest place.

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace base {

// For keys made of two parts.
struct PairHash {
  template <typename A, typename B>
  std::size_t operator()(const std::pair<A, B>& p) const {
    const std::size_t a = std::hash<A>{}(p.first);
    return a ^ (std::hash<B>{}(p.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

template <typename K, typename V, typename Hash = std::hash<K>>
class LinkedMap {
 public:
  using Item = std::pair<K, V>;
  using iterator = typename std::list<Item>::iterator;
  using const_iterator = typename std::list<Item>::const_iterator;

  LinkedMap() = default;
  // A copy gets an index of its own: the index holds positions in its own list.
  LinkedMap(const LinkedMap& other) : items_(other.items_) { reindex(); }
  LinkedMap& operator=(const LinkedMap& other) {
    if (this != &other) {
      items_ = other.items_;
      reindex();
    }
    return *this;
  }
  LinkedMap(LinkedMap&&) noexcept = default;
  LinkedMap& operator=(LinkedMap&&) noexcept = default;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  bool contains(const K& key) const { return index_.count(key) != 0; }

  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }

  // A new key goes last; an existing one keeps its place and takes the value.
  V& set(const K& key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    return append(key, std::move(value));
  }

  // Sets the value and moves the key to the newest place.
  V& put(const K& key, V value) {
    erase(key);
    return append(key, std::move(value));
  }

  // The value under key, appended at the newest place when missing.
  V& getOrAdd(const K& key) {
    if (V* existing = find(key)) return *existing;
    return append(key, V{});
  }

  // Moves an existing key to the newest place; false when missing.
  bool touch(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    items_.splice(items_.end(), items_, it->second);
    return true;
  }

  std::optional<V> take(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    V value = std::move(it->second->second);
    items_.erase(it->second);
    index_.erase(it);
    return value;
  }

  bool erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    items_.erase(it->second);
    index_.erase(it);
    return true;
  }

  template <typename Predicate>
  void eraseIf(Predicate remove) {
    for (auto it = items_.begin(); it != items_.end();) {
      if (remove(*it)) {
        index_.erase(it->first);
        it = items_.erase(it);
      } else {
        ++it;
      }
    }
  }

  Item& front() { return items_.front(); }
  void popFront() {
    if (items_.empty()) return;
    index_.erase(items_.front().first);
    items_.pop_front();
  }
  void dropOldestBeyond(std::size_t limit) {
    while (items_.size() > limit)
      popFront();
  }
  void clear() {
    items_.clear();
    index_.clear();
  }

  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(items_.size());
    for (const auto& item : items_)
      out.push_back(item.first);
    return out;
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  void reindex() {
    index_.clear();
    for (auto it = items_.begin(); it != items_.end(); ++it)
      index_.emplace(it->first, it);
  }
  V& append(const K& key, V value) {
    items_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(items_.end()));
    return items_.back().second;
  }

  std::list<Item> items_;
  std::unordered_map<K, iterator, Hash> index_;
};

}  // namespace base
