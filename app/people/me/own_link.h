#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace me {

// One link of a profile to the user's pages elsewhere: a short label and an https address.
class OwnLink {
 public:
  OwnLink(std::string label, std::string address) : label_(std::move(label)), address_(std::move(address)) {}

  const std::string& label() const { return label_; }
  const std::string& address() const { return address_; }
  bool operator==(const OwnLink&) const = default;

  base::Json toJson() const;
  // The links of a JSON list, checked and tidied: at most 5, no repeated address; none when not a list.
  static std::optional<std::vector<OwnLink>> listOf(const base::Json& value);
  static std::string tidyLabel(const std::string& text);
  static std::string tidyAddress(const std::string& text);
  // The sentence refusing the link, or none when it may be added.
  static std::optional<std::string> problemOf(const std::string& label, const std::string& address);
  std::string host() const;
  // The address as a profile shows it.
  std::string shortForm() const;

  static constexpr std::size_t kMost = 5;

 private:
  std::string label_;
  std::string address_;
};

}  // namespace me
