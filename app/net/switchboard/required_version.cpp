#include "app/net/switchboard/required_version.h"

#include <array>

namespace net {

namespace {

// Three runs of digits joined by dots; each number compared as a number of any length.
std::optional<std::array<std::string, 3>> partsOf(const std::string& text) {
  std::array<std::string, 3> parts;
  std::size_t n = 0;
  for (char c : text) {
    if (c == '.') {
      if (parts[n].empty() || ++n > 2) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      parts[n] += c;
    } else {
      return std::nullopt;
    }
  }
  if (n != 2 || parts[2].empty()) return std::nullopt;
  for (auto& p : parts) {
    const auto first = p.find_first_not_of('0');
    p = first == std::string::npos ? "0" : p.substr(first);
  }
  return parts;
}

int compareNumbers(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

RequiredVersion& RequiredVersion::instance() {
  static RequiredVersion shared;
  return shared;
}

bool RequiredVersion::isVersion(const std::string& text) {
  return partsOf(text).has_value();
}

bool RequiredVersion::older(const std::string& a, const std::string& b) {
  auto x = partsOf(a);
  auto y = partsOf(b);
  if (!x || !y) return false;
  for (int i = 0; i < 3; ++i) {
    const int c = compareNumbers((*x)[i], (*y)[i]);
    if (c != 0) return c < 0;
  }
  return false;
}

void RequiredVersion::heard(const std::optional<std::string>& minimum, const std::optional<std::string>& latest) {
  std::optional<std::string> next;
  if (minimum && latest && isVersion(*minimum) && isVersion(*latest) && !older(*latest, *minimum)) next = minimum;
  if (next == minimum_) return;
  minimum_ = next;
  changes_.add(minimum_);
}

bool RequiredVersion::behind() const {
  return minimum_ && older(own_, *minimum_);
}

}  // namespace net
