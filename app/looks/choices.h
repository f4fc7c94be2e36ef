#pragma once

#include <map>
#include <optional>
#include <string>

namespace looks {

// The app's settings as looks read and write them: a map from key to text. The app state implements it;
// tests use MemoryChoices.
class Choices {
 public:
  virtual ~Choices() = default;
  virtual std::optional<std::string> stored(const std::string& key) const = 0;
  // Stores and tells listeners, only when the value differs.
  virtual void set(const std::string& key, const std::string& value) = 0;
  // Stores without telling listeners.
  virtual void keep(const std::string& key, const std::string& value) = 0;

  std::string choice(const std::string& key, const std::string& fallback = {}) const {
    auto value = stored(key);
    return value ? *value : fallback;
  }
  bool flag(const std::string& key, bool fallback = true) const {
    auto value = stored(key);
    return value ? *value == "on" : fallback;
  }
  void setFlag(const std::string& key, bool on) { set(key, on ? "on" : "off"); }
};

class MemoryChoices : public Choices {
 public:
  std::optional<std::string> stored(const std::string& key) const override {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string& key, const std::string& value) override {
    auto it = values.find(key);
    if (it != values.end() && it->second == value) return;
    values[key] = value;
    ++changes;
  }
  void keep(const std::string& key, const std::string& value) override { values[key] = value; }

  std::map<std::string, std::string> values;
  int changes = 0;
};

}  // namespace looks
