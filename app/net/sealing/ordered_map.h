#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace net {

// A map that remembers insertion order, for memories that drop their oldest entries first.
template <typename K, typename V>
class OrderedMap {
 public:
  using Item = std::pair<K, V>;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  bool contains(const K& key) const { return index_.count(key) != 0; }

  V* find(const K& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &it->second->second;
  }

  // A new key goes last; an existing one keeps its place.
  void set(const K& key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
      return;
    }
    items_.emplace_back(key, std::move(value));
    index_.emplace(key, std::prev(items_.end()));
  }

  void erase(const K& key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return;
    items_.erase(it->second);
    index_.erase(it);
  }

  void dropOldestBeyond(std::size_t limit) {
    while (items_.size() > limit)
      erase(items_.front().first);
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

  void clear() {
    items_.clear();
    index_.clear();
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::list<Item> items_;
  std::unordered_map<K, typename std::list<Item>::iterator> index_;
};

}  // namespace net
