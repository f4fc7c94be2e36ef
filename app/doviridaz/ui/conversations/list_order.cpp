#include "app/doviridaz/ui/conversations/list_order.h"

#include <algorithm>

namespace doviridaz {

int part(const ListEntry& entry, const HeldKeys& held) {
  return (entry.pinned ? 0 : 2) + ((entry.unread || held.count(entry.key)) ? 0 : 1);
}

std::vector<ListEntry> arranged(const std::vector<ListEntry>& entries, const HeldKeys& held) {
  struct Keyed {
    int part;
    const ListEntry* entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (const auto& e : entries)
    keyed.push_back({part(e, held), &e});
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.part != b.part) return a.part < b.part;
    if (a.entry->at != b.entry->at) return a.entry->at > b.entry->at;
    return a.entry->key < b.entry->key;
  });
  std::vector<ListEntry> out;
  out.reserve(entries.size());
  for (const auto& k : keyed)
    out.push_back(*k.entry);
  return out;
}

}  // namespace doviridaz
