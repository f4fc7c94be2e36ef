// Bringing the user's devices level: the username chats' history and read marks.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_set>

#include "app/desktop/standalone/username_chats.h"
#include "base/text.h"

namespace desktop {
namespace {

constexpr std::int64_t kNearMs = 5'000;
constexpr std::int64_t kLateInMs = 600'000;
constexpr std::size_t kDefaultLimit = 300;

std::string_view withoutMarker(std::string_view text) {
  if (UsernameChats::cutShort(text)) text.remove_suffix(std::string_view(UsernameChats::kCutMarker).size());
  return text;
}

// The elements of a facade "rows" list that are past rows: [body, time, outgoing, message id?].
std::vector<const base::Json*> pastLists(const base::Json& value) {
  std::vector<const base::Json*> lists;
  if (!value.is_array()) return lists;
  for (const auto& item : value)
    if (item.is_array() && item.size() > 2 && item[0].is_string() && item[1].is_number())
      lists.push_back(&item);
  return lists;
}

}  // namespace

bool UsernameChats::cutShort(std::string_view text) {
  return text.ends_with(kCutMarker);
}

bool UsernameChats::cutOf(std::string_view a, std::string_view b) {
  const std::string_view shortA = withoutMarker(a);
  const std::string_view shortB = withoutMarker(b);
  if (shortA.empty() || shortB.empty()) return false;
  if (shortB.starts_with(shortA)) return true;
  return cutShort(b) && shortA.starts_with(shortB);
}

bool UsernameChats::notesHere(std::string_view address) const {
  return address == kNotes && hooks_.hasUsername();
}

bool UsernameChats::takesPart(const ChatThread& thread) const {
  if (!isUsername(thread.address)) return false;
  return buddyAt(thread.address).has_value() || notesHere(thread.address);
}

std::vector<UsernameChats::HistoryEntry> UsernameChats::history(std::optional<std::int64_t> before,
                                                                std::optional<std::int64_t> since,
                                                                std::optional<std::int64_t> limit) const {
  std::vector<HistoryEntry> entries;
  if (limit && *limit <= 0) return entries;
  for (const auto& [id, thread] : threads_) {
    if (!takesPart(thread)) continue;
    std::vector<const ChatRow*> rows;
    for (const ChatRow& row : thread.rows) {
      if (!row.handed()) continue;
      const std::int64_t stamp = row.kept.value_or(row.time);
      if (since && stamp < *since) continue;
      if (before && stamp >= *before) continue;
      rows.push_back(&row);
    }
    if (rows.empty()) continue;
    if (limit && rows.size() > static_cast<std::size_t>(*limit))
      rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(*limit));
    HistoryEntry entry;
    entry.address = thread.address;
    for (const ChatRow* row : rows) {
      entry.ids.push_back(row->mid);
      entry.kept.push_back(row->kept.value_or(row->time));
      entry.rows.push_back({row->time, row->outgoing, row->body});
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

base::Json UsernameChats::historyAnswer(std::optional<std::int64_t> before,
                                        std::optional<std::int64_t> since) const {
  const std::optional<std::int64_t> limit =
      !before && !since ? std::optional<std::int64_t>(kDefaultLimit) : std::nullopt;
  base::Json answer = base::Json::array();
  for (const HistoryEntry& entry : history(before, since, limit)) {
    base::Json rows = base::Json::array();
    for (std::size_t i = 0; i < entry.rows.size(); ++i)
      rows.push_back(base::Json::array({entry.rows[i].body, entry.rows[i].at, entry.rows[i].outgoing ? 1 : 0,
                                        entry.ids[i].value_or(""), entry.kept[i]}));
    answer.push_back({{"a", entry.address}, {"r", std::move(rows)}});
  }
  return answer;
}

std::vector<UsernameChats::PastRow> UsernameChats::pastRows(const base::Json& value) {
  std::vector<PastRow> rows;
  for (const base::Json* item : pastLists(value)) {
    const base::Json& list = *item;
    const base::Json& out = list[2];
    const bool outgoing =
        (out.is_boolean() && out.get<bool>()) || (out.is_number() && out.get<double>() == 1);
    const double at = list[1].get<double>();
    rows.push_back({static_cast<std::int64_t>(at), outgoing, list[0].get<std::string>()});
  }
  return rows;
}

std::vector<std::optional<std::string>> UsernameChats::pastIds(const base::Json& value) {
  std::vector<std::optional<std::string>> ids;
  for (const base::Json* item : pastLists(value)) {
    const base::Json& list = *item;
    if (list.size() > 3 && list[3].is_string() && !list[3].get<std::string>().empty()) {
      ids.push_back(list[3].get<std::string>());
    } else {
      ids.push_back(std::nullopt);
    }
  }
  return ids;
}

std::int64_t UsernameChats::keepHistory(const std::string& address, const std::vector<PastRow>& rows,
                                        const std::vector<std::optional<std::string>>& ids,
                                        std::optional<std::int64_t> readAt) {
  if (!isUsername(address)) return 0;
  if (!buddyAt(address) && !notesHere(address)) return 0;
  if (rows.empty()) {
    if (readAt) readUpTo(address, *readAt);
    return 0;
  }
  ChatThread& thread = threadWith(address);
  const std::size_t count = std::min(rows.size(), kHistoryBatch);

  // Rows are addressed by index: stored ones below the thread's size, added ones after.
  std::vector<ChatRow> added;
  const auto rowAt = [&](std::size_t index) -> ChatRow& {
    return index < thread.rows.size() ? thread.rows[index] : added[index - thread.rows.size()];
  };
  std::map<std::string, std::size_t> byMid;
  std::map<std::pair<bool, std::string>, std::vector<std::size_t>> byText;
  for (std::size_t i = 0; i < thread.rows.size(); ++i) {
    const ChatRow& row = thread.rows[i];
    if (row.notice) continue;
    if (row.mid) byMid.emplace(*row.mid, i);
    byText[{row.outgoing, row.body}].push_back(i);
  }
  std::set<std::size_t> used;
  std::optional<std::unordered_set<std::int64_t>> times;
  const auto timeSet = [&]() -> const std::unordered_set<std::int64_t>& {
    if (!times) {
      times.emplace();
      for (const ChatRow& row : thread.rows)
        times->insert(row.time);
      for (std::size_t i = 0; i < count; ++i)
        times->insert(rows[i].at);
    }
    return *times;
  };
  const auto near = [&](const ChatRow& stored, const PastRow& given) {
    const std::int64_t d = std::llabs(stored.time - given.at);
    if (d <= kNearMs) return true;
    return !given.outgoing && d <= kLateInMs && timeSet().contains(std::max(stored.time, given.at) - 1);
  };

  bool midTaken = false;
  for (std::size_t i = 0; i < count; ++i) {
    const PastRow& given = rows[i];
    if (given.body.empty()) continue;
    std::optional<std::string> mid = i < ids.size() ? ids[i] : std::nullopt;
    if (mid && mid->empty()) mid.reset();
    if (mid) {
      if (auto found = byMid.find(*mid); found != byMid.end()) {
        used.insert(found->second);
        continue;
      }
    }
    std::optional<std::size_t> chosen;
    std::int64_t chosenDistance = 0;
    if (auto same = byText.find({given.outgoing, given.body}); same != byText.end()) {
      for (std::size_t index : same->second) {
        const ChatRow& stored = rowAt(index);
        if ((stored.mid && mid) || used.contains(index) || !near(stored, given)) continue;
        const std::int64_t d = std::llabs(stored.time - given.at);
        if (!chosen || d < chosenDistance) {
          chosen = index;
          chosenDistance = d;
        }
      }
    }
    if (!chosen && cutShort(given.body)) {
      std::optional<std::size_t> cut;
      std::int64_t cutDistance = 0;
      for (std::size_t index = 0; index < thread.rows.size() + added.size(); ++index) {
        const ChatRow& stored = rowAt(index);
        if (stored.notice || stored.outgoing != given.outgoing || used.contains(index)) continue;
        if (!cutOf(given.body, stored.body) || !near(stored, given)) continue;
        const std::int64_t d = std::llabs(stored.time - given.at);
        if (!cut || d < cutDistance) {
          cut = index;
          cutDistance = d;
        }
      }
      if (cut) {
        used.insert(*cut);
        continue;
      }
    }
    if (chosen) {
      used.insert(*chosen);
      if (mid) {
        byMid.emplace(*mid, *chosen);
        ChatRow& stored = rowAt(*chosen);
        if (!cutShort(stored.body)) {
          stored.mid = mid;
          midTaken = true;
        }
      }
      continue;
    }
    ChatRow row;
    row.id = nextRowId();
    row.body = given.body;
    row.time = given.at;
    row.outgoing = given.outgoing;
    row.state = given.outgoing ? "sent" : "received";
    if (!cutShort(given.body)) row.mid = mid;
    row.kept = keptNow();
    const std::size_t index = thread.rows.size() + added.size();
    added.push_back(std::move(row));
    byText[{given.outgoing, given.body}].push_back(index);
    if (mid) byMid.emplace(*mid, index);
    used.insert(index);
  }

  const bool moved = readAt && thread.readTo(*readAt);
  if (!added.empty()) {
    std::optional<std::int64_t> newestIn;
    for (const ChatRow& row : added)
      if (!row.outgoing) newestIn = std::max(newestIn.value_or(row.time), row.time);
    const auto addedCount = static_cast<std::int64_t>(added.size());
    for (ChatRow& row : added)
      thread.rows.push_back(std::move(row));
    std::stable_sort(thread.rows.begin(), thread.rows.end(),
                     [](const ChatRow& a, const ChatRow& b) { return a.time < b.time; });
    if (readAt && newestIn) came(thread, *newestIn);
    changed(thread.id);
    return addedCount;
  }
  if (moved) {
    changed(thread.id);
  } else if (midTaken) {
    save();
  }
  return 0;
}

std::map<std::string, std::int64_t> UsernameChats::readMarks() const {
  std::map<std::string, std::int64_t> marks;
  for (const auto& [id, thread] : threads_)
    if (isUsername(thread.address) && thread.readAt > 0) marks[thread.address] = thread.readAt;
  return marks;
}

bool UsernameChats::readUpTo(const std::string& address, std::int64_t at) {
  if (!isUsername(address) || at <= 0) return false;
  ChatThread* thread = threadOfAddress(address);
  if (!thread) {
    if (!buddyAt(address)) return false;
    thread = &threadWith(address);
  }
  if (!thread->readTo(at)) return false;
  changed(thread->id);
  return true;
}

}  // namespace desktop
