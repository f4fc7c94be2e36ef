#include "app/doviridaz/ui/conversations/list_hold.h"

namespace doviridaz {

void ListHold::down() {
  ++pressed_;
  touch();
}

void ListHold::up() {
  if (pressed_ > 0) --pressed_;
  touch();
}

void ListHold::touch() {
  last_ = clock_.now();
}

void ListHold::read(const std::string& key) {
  held_.insert(key);
  touch();
}

std::optional<base::Millis> ListHold::due() const {
  if (held_.empty()) return std::nullopt;
  return last_ + kHoldFor;
}

std::set<std::string> ListHold::follow(const std::vector<ListEntry>& entries) {
  if (held_.empty()) return {};
  if (!busy() && clock_.now() >= last_ + kHoldFor) {
    held_.clear();
    return {};
  }
  std::set<std::string> present;
  for (const auto& e : entries)
    if (held_.count(e.key)) present.insert(e.key);
  held_ = present;
  return present;
}

}  // namespace doviridaz
