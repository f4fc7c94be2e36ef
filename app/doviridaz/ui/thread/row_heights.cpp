#include "app/doviridaz/ui/thread/row_heights.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace doviridaz {

namespace {

int lowbit(int k) {
  return k & -k;
}

// Tables by list key, least recently named first.
std::list<std::pair<std::string, std::shared_ptr<RowHeights>>>& kept() {
  static std::list<std::pair<std::string, std::shared_ptr<RowHeights>>> store;
  return store;
}

void forgetWhere(const std::function<bool(const std::string&)>& test) {
  auto& store = kept();
  for (auto it = store.begin(); it != store.end();) {
    if (!test(it->first)) {
      ++it;
    } else if (it->second->holders() == 0) {
      it = store.erase(it);
    } else {
      it->second->doom();
      ++it;
    }
  }
}

}  // namespace

std::shared_ptr<RowHeights> RowHeights::named(const std::string& name) {
  auto& store = kept();
  std::shared_ptr<RowHeights> table;
  for (auto it = store.begin(); it != store.end(); ++it) {
    if (it->first == name) {
      table = it->second;
      store.erase(it);
      break;
    }
  }
  if (!table) table = std::make_shared<RowHeights>(name);
  store.emplace_back(name, table);
  if (store.size() > 256) {
    for (auto it = store.begin(); it != store.end(); ++it) {
      if (it->second->holders_ == 0) {
        store.erase(it);
        break;
      }
    }
  }
  return table;
}

void RowHeights::forgetChat(const std::string& name) {
  forgetWhere([&](const std::string& key) { return key == name; });
}

void RowHeights::forgetAll(const std::string& prefix) {
  forgetWhere([&](const std::string& key) { return key.compare(0, prefix.size(), prefix) == 0; });
}

int RowHeights::stored() {
  return static_cast<int>(kept().size());
}

void RowHeights::let() {
  if (holders_ > 0) --holders_;
  if (holders_ != 0 || !doomed_ || !name_) return;
  auto& store = kept();
  for (auto it = store.begin(); it != store.end(); ++it) {
    if (it->first == *name_ && it->second.get() == this) {
      store.erase(it);
      return;
    }
  }
}

void RowHeights::set(int i, double h) {
  if (i < 0 || i >= count_) return;
  pristine_ = false;
  double old = heights_[i];
  if (!measured_[i]) {
    measured_[i] = 1;
    ++measuredCount_;
    measuredSum_ += h;
  } else {
    measuredSum_ += h - old;
  }
  if (h == old) return;
  heights_[i] = h;
  for (int k = i + 1; k <= count_; k += lowbit(k))
    tree_[k] += h - old;
}

double RowHeights::offsetOf(int i) const {
  i = std::clamp(i, 0, count_);
  double s = 0;
  for (int k = i; k > 0; k -= lowbit(k))
    s += tree_[k];
  return s;
}

int RowHeights::at(double y) const {
  if (count_ == 0) return 0;
  int p = 0;
  double r = y;
  int step = 1;
  while (step * 2 <= count_)
    step *= 2;
  for (; step >= 1; step /= 2) {
    if (p + step <= count_ && tree_[p + step] <= r) {
      p += step;
      r -= tree_[p];
    }
  }
  return std::min(p, count_ - 1);
}

void RowHeights::resize(int n) {
  n = std::max(n, 0);
  if (n == count_) return;
  if (n < count_) {
    for (int j = n; j < count_; ++j) {
      if (measured_[j]) {
        --measuredCount_;
        measuredSum_ -= heights_[j];
      }
    }
    count_ = n;
    return;
  }
  if (n > capacity()) {
    int cap = std::max({n, 64, capacity() * 2});
    heights_.resize(cap, 0.0);
    measured_.resize(cap, 0);
  }
  if (static_cast<int>(tree_.size()) < capacity() + 1) tree_.resize(capacity() + 1, 0.0);
  double e = estimate();
  for (int j = count_; j < n; ++j) {
    if (measured_[j]) {
      ++measuredCount_;
      measuredSum_ += heights_[j];
    } else {
      heights_[j] = e;
    }
    int k = j + 1;
    tree_[k] = offsetOf(j) + heights_[j] - offsetOf(k - lowbit(k));
    count_ = j + 1;
  }
}

void RowHeights::insert(int at, int n) {
  if (n <= 0 || at < 0 || at > count_) return;
  double e = estimate();
  heights_.insert(heights_.begin() + at, n, e);
  measured_.insert(measured_.begin() + at, n, 0);
  count_ += n;
  sum();
}

bool RowHeights::regive() {
  if (measuredCount_ == 0) return false;
  double a = measuredSum_ / measuredCount_;
  if (std::abs(a - given_) <= 0.1 * given_) return false;
  given_ = a;
  bool changed = false;
  for (int j = 0; j < count_; ++j) {
    if (!measured_[j] && heights_[j] != a) {
      heights_[j] = a;
      changed = true;
    }
  }
  if (changed) sum();
  return changed;
}

void RowHeights::forget() {
  if (measuredCount_ > 0) fallback_ = measuredSum_ / measuredCount_;
  std::fill(measured_.begin(), measured_.end(), 0);
  measuredCount_ = 0;
  measuredSum_ = 0;
}

void RowHeights::sum() {
  tree_.assign(capacity() + 1, 0.0);
  for (int k = 1; k <= count_; ++k) {
    tree_[k] += heights_[k - 1];
    if (k + lowbit(k) <= count_) tree_[k + lowbit(k)] += tree_[k];
  }
}

}  // namespace doviridaz
