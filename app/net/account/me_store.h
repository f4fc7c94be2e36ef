#pragma once

#include <map>
#include <string>

namespace net {

// The text settings the account keeps; the empty text means unset.
class MeStore {
 public:
  virtual ~MeStore() = default;
  virtual std::string choice(const std::string& key, const std::string& fallback = {}) const = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
};

// Settings that last only for the run: what the account has until the app gives it its own store.
class MemoryMeStore : public MeStore {
 public:
  std::string choice(const std::string& key, const std::string& fallback = {}) const override {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  void set(const std::string& key, const std::string& value) override { values[key] = value; }
  std::map<std::string, std::string> values;
};

}  // namespace net
