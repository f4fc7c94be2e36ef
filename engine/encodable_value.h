#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Entries keep their insertion order, which is also their order on the wire.
using EncodableMap = std::vector<std::pair<EncodableValue, EncodableValue>>;

// A value that the standard message codec can carry.
class EncodableValue {
 public:
  using Variant =
      std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                   std::vector<std::uint8_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                   std::vector<double>, EncodableList, EncodableMap, std::vector<float>>;

  EncodableValue() = default;
  template <typename T>
  requires std::is_constructible_v<Variant, T> EncodableValue(T&& v) : value_(std::forward<T>(v)) {}
  EncodableValue(const char* s) : value_(std::string(s)) {}

  const Variant& variant() const { return value_; }
  Variant& variant() { return value_; }

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(value_);
  }
  template <typename T>
  const T& as() const {
    return std::get<T>(value_);
  }
  // A pointer to the string, or null when this is not one.
  const std::string* string() const { return std::get_if<std::string>(&value_); }
  // Integers of either width.
  bool isInteger() const { return is<std::int32_t>() || is<std::int64_t>(); }
  std::int64_t integer() const { return is<std::int32_t>() ? as<std::int32_t>() : as<std::int64_t>(); }

  bool operator==(const EncodableValue& other) const { return value_ == other.value_; }

 private:
  Variant value_;
};

}  // namespace engine
