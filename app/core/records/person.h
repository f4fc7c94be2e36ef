#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace core {

// A contact as the phone knows it.
struct Person {
  std::string address;
  std::optional<std::string> name;
  std::optional<std::string> photo;  // a uri for Sms::photo
  std::optional<std::string> business;

  // Throws ShapeError when a present value is not a string.
  static Person from(const base::Json& map);
  base::Json toJson() const;
  // The name when not empty, else the business name when not empty, else the address.
  std::string label() const;

  bool operator==(const Person&) const = default;
};

}  // namespace core
