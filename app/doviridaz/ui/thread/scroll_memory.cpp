#include "app/doviridaz/ui/thread/scroll_memory.h"

#include <map>

#include "app/doviridaz/ui/thread/row_heights.h"

namespace doviridaz {

namespace {

std::map<std::string, ScrollSpot>& spots() {
  static std::map<std::string, ScrollSpot> store;
  return store;
}

}  // namespace

std::optional<ScrollSpot> ScrollMemory::of(const std::string& key) {
  auto it = spots().find(key);
  if (it == spots().end()) return std::nullopt;
  return it->second;
}

void ScrollMemory::keep(const std::string& key, std::optional<std::string> fit,
                        std::optional<std::string> seen, double offset) {
  if (offset <= 48) {
    spots().erase(key);
    return;
  }
  std::optional<int> held;
  if (auto it = spots().find(key); it != spots().end()) held = it->second.held;
  spots()[key] = ScrollSpot{std::move(fit), held, offset, std::move(seen)};
}

void ScrollMemory::hold(const std::string& key, int held) {
  if (auto it = spots().find(key); it != spots().end()) it->second.held = held;
}

void ScrollMemory::forget(const std::string& key) {
  spots().erase(key);
  RowHeights::forgetChat(key);
}

void ScrollMemory::forgetAll(const std::string& prefix) {
  for (auto it = spots().begin(); it != spots().end();)
    it = it->first.compare(0, prefix.size(), prefix) == 0 ? spots().erase(it) : std::next(it);
  RowHeights::forgetAll(prefix);
}

}  // namespace doviridaz
