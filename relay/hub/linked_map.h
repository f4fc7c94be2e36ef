#pragma once

// An insertion-ordered map: iteration runs oldest first, `put` moves a key to the newest place, and
// capped tables drop from the front. Outside input grows most of the hub's tables, so each is capped
// by its owner through `size` and `popFront`.

#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace relay {

template <typename K, typename V, typename Hash = std::hash<K>>
class LinkedMap {
 public:
  using Item = std::pair<K, V>;
  using iterator = typename std::list<Item>::iterator;
  using const_iterator = typename std::list<Item>::const_iterator;

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  bool contains(const K& key) const { return index_.count(key) != 0; }

  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }

  // The value under key, appended at the newest place when missing.
  V& getOrAdd(const K& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return it->second->second;
    items_.emplace_back(key, V{});
    index_.emplace(key, std::prev(items_.end()));
    return items_.back().second;
  }

  // Sets the value and moves the key to the newest place.
  V& put(const K& key, V value) {
    erase(key);
    items_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(items_.end()));
    return items_.back().second;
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

  Item& front() { return items_.front(); }
  void popFront() {
    index_.erase(items_.front().first);
    items_.pop_front();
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
  std::list<Item> items_;
  std::unordered_map<K, iterator, Hash> index_;
};

}  // namespace relay
