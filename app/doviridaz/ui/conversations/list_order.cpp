#include "app/doviridaz/ui/conversations/list_order.h"

#include <algorithm>

namespace doviridaz {

int part(const ListEntry& entry, const HeldKeys& held) {
  return (entry.pinned ? 0 : 2) + ((entry.unread || held.count(entry.key)) ? 0 : 1);
}

std::vector<std::size_t> arrangedOrder(const std::vector<ListEntry>& entries, const HeldKeys& held) {
  std::vector<int> parts;
  parts.reserve(entries.size());
  for (const auto& e : entries)
    parts.push_back(part(e, held));
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (parts[a] != parts[b]) return parts[a] < parts[b];
    if (entries[a].at != entries[b].at) return entries[a].at > entries[b].at;
    return entries[a].key < entries[b].key;
  });
  return order;
}

std::vector<ListEntry> arranged(const std::vector<ListEntry>& entries, const HeldKeys& held) {
  std::vector<ListEntry> out;
  out.reserve(entries.size());
  for (auto i : arrangedOrder(entries, held))
    out.push_back(entries[i]);
  return out;
}

}  // namespace doviridaz
