#pragma once

#include <optional>
#include <string>

#include "base/stream.h"

namespace net {

// The oldest app version that may still run, as the signed release manifest last said.
class RequiredVersion {
 public:
  static constexpr const char* ownVersion = "0.13.46";

  static RequiredVersion& instance();
  explicit RequiredVersion(std::string own = ownVersion) : own_(std::move(own)) {}

  void heard(const std::optional<std::string>& minimum, const std::optional<std::string>& latest);
  bool behind() const;
  const std::optional<std::string>& minimum() const { return minimum_; }
  // Each change of the minimum.
  base::Stream<std::optional<std::string>>& changes() { return changes_; }

  static bool older(const std::string& a, const std::string& b);
  static bool isVersion(const std::string& text);

 private:
  std::string own_;
  std::optional<std::string> minimum_;
  base::Stream<std::optional<std::string>> changes_;
};

}  // namespace net
