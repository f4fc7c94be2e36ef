#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <utility>

namespace net {

// A map that remembers insertion order; putting a key again keeps its place.
template <typename K, typename V>
class LinkedMap {
 public:
  using Entry = std::pair<K, V>;

  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }
  bool contains(const K& key) const { return index_.count(key) > 0; }
  void put(const K& key, V value) {
    if (auto* v = find(key)) {
      *v = std::move(value);
      return;
    }
    entries_.emplace_back(key, std::move(value));
    index_[key] = std::prev(entries_.end());
  }
  // Puts the key at the end, whether or not it was there.
  void putLast(const K& key, V value) {
    erase(key);
    put(key, std::move(value));
  }
  std::optional<V> take(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    V v = std::move(it->second->second);
    entries_.erase(it->second);
    index_.erase(it);
    return v;
  }
  bool erase(const K& key) { return take(key).has_value(); }
  void dropFirst() {
    if (entries_.empty()) return;
    index_.erase(entries_.front().first);
    entries_.pop_front();
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::list<Entry> entries_;
  std::map<K, typename std::list<Entry>::iterator> index_;
};

}  // namespace net
