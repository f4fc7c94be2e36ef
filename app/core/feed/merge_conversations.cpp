#include "app/core/feed/merge_conversations.h"

#include <algorithm>
#include <unordered_map>

namespace core {

std::vector<Conversation> mergeConversations(const std::vector<Conversation>* current,
                                             const std::vector<Conversation>& incoming,
                                             const ThreadIds* only) {
  // Rows are placed and sorted by reference and copied once, at the end: a list of thousands is merged on
  // every page and every catch-up.
  std::vector<const Conversation*> rows;
  rows.reserve((current ? current->size() : 0) + incoming.size());
  std::unordered_map<std::int64_t, std::size_t> index;
  index.reserve(rows.capacity());
  auto put = [&](const Conversation& row) {
    auto [at, added] = index.try_emplace(row.id, rows.size());
    if (added) {
      rows.push_back(&row);
    } else {
      rows[at->second] = &row;
    }
  };
  if (current)
    for (const auto& row : *current)
      put(row);
  for (const auto& row : incoming)
    put(row);
  if (only) std::erase_if(rows, [only](const Conversation* row) { return !only->count(row->id); });
  std::sort(rows.begin(), rows.end(), [](const Conversation* a, const Conversation* b) {
    return a->date != b->date ? a->date > b->date : a->id > b->id;
  });
  std::vector<Conversation> out;
  out.reserve(rows.size());
  for (const Conversation* row : rows)
    out.push_back(*row);
  return out;
}

}  // namespace core
