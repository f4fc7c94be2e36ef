#pragma once

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

namespace net {

// Insertion-ordered verdicts with a bound: when full, the entry inserted first makes room. A hit does not
// move an entry.
class VerdictMemory {
 public:
  explicit VerdictMemory(std::size_t limit) : limit_(limit) {}

  std::optional<bool> find(const std::string& key) const {
    auto it = verdicts_.find(key);
    if (it == verdicts_.end()) return std::nullopt;
    return it->second;
  }

  void remember(const std::string& key, bool verdict) {
    if (verdicts_.contains(key)) return;
    while (!order_.empty() && verdicts_.size() >= limit_) {
      verdicts_.erase(order_.front());
      order_.pop_front();
    }
    verdicts_.emplace(key, verdict);
    order_.push_back(key);
  }

  std::size_t size() const { return verdicts_.size(); }

 private:
  std::size_t limit_;
  std::unordered_map<std::string, bool> verdicts_;
  std::deque<std::string> order_;
};

}  // namespace net
