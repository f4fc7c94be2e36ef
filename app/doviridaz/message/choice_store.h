#pragma once

#include <string>
#include <string_view>

namespace doviridaz {

// The settings store as these features see it: texts under keys. The app's settings implement it; tests use
// a map.
class ChoiceStore {
 public:
  virtual ~ChoiceStore() = default;
  virtual std::string choice(std::string_view key, std::string_view fallback) const = 0;
  virtual void set(std::string_view key, std::string_view value) = 0;
};

}  // namespace doviridaz
