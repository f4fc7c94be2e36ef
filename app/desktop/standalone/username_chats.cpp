#include "app/desktop/standalone/username_chats.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "app/core/records/shape_error.h"
#include "app/core/state/names.h"
#include "app/core/words/translated.h"
#include "base/failure.h"
#include "base/text.h"

namespace desktop {
namespace {

constexpr std::int64_t kNearMs = 5'000;
constexpr std::int64_t kLateInMs = 600'000;

// Stable across runs and builds; ids are stored, so it only has to spread addresses apart.
std::uint32_t fnv1a(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

bool hasRowAt(const ChatThread& thread, std::int64_t time) {
  return std::any_of(thread.rows.begin(), thread.rows.end(),
                     [&](const ChatRow& row) { return row.time == time; });
}

}  // namespace

UsernameChats::UsernameChats(Hooks hooks, std::int64_t base, bool photos, base::Clock& clock)
    : hooks_(std::move(hooks)), base_(base), photos_(photos), clock_(clock), nextRow_(base + 1) {
  if (!hooks_.people) hooks_.people = [] { return std::vector<ChatPerson>{}; };
  if (!hooks_.hasUsername) hooks_.hasUsername = [] { return false; };
  if (!hooks_.read) hooks_.read = [](const std::string&, std::int64_t) {};
  if (!hooks_.save) hooks_.save = [] {};
  if (!hooks_.changed) hooks_.changed = [](std::int64_t) {};
  if (!hooks_.replyShown) hooks_.replyShown = [](std::string_view text) { return std::string(text); };
}

void UsernameChats::load(const base::Json& stored) {
  threads_.clear();
  keptClock_ = 0;
  nextRow_ = base_ + 1;
  if (!stored.is_object()) throw core::ShapeError("the chats are not a map");
  if (auto next = stored.find("next"); next != stored.end() && !next->is_null()) {
    auto value = base::readInt(stored, "next");
    if (!value) throw core::ShapeError("\"next\" is not a number");
    nextRow_ = *value;
  }
  auto list = stored.find("threads");
  if (list == stored.end() || list->is_null()) return;
  if (!list->is_array()) throw core::ShapeError("\"threads\" is not a list");
  for (const auto& item : *list) {
    ChatThread thread = ChatThread::fromJson(item, now());
    for (const ChatRow& row : thread.rows)
      if (row.kept) keptClock_ = std::max(keptClock_, *row.kept);
    const std::int64_t id = thread.id;
    threads_.set(id, std::move(thread));
  }
}

base::Json UsernameChats::toJson() const {
  base::Json list = base::Json::array();
  for (const auto& [id, thread] : threads_)
    list.push_back(thread.toJson());
  return {{"next", nextRow_}, {"threads", std::move(list)}};
}

ChatThread* UsernameChats::threadOfAddress(const std::string& address) {
  const std::string lower = base::asciiLower(address);
  for (auto& [id, thread] : threads_)
    if (base::asciiLower(thread.address) == lower) return &thread;
  return nullptr;
}

ChatThread& UsernameChats::threadWith(const std::string& address) {
  if (ChatThread* found = threadOfAddress(address)) return *found;
  std::int64_t id = base_ + static_cast<std::int64_t>((fnv1a(base::asciiLower(address)) & 0x3FFFFFFFu) | 1u);
  while (threads_.contains(id))
    id += 2;
  ChatThread thread;
  thread.id = id;
  thread.address = address;
  thread.made = now();
  thread.pinned = address == kNotes;
  return threads_.set(id, std::move(thread));
}

bool UsernameChats::ownsRow(std::int64_t id) const {
  for (const auto& [threadId, thread] : threads_)
    for (const ChatRow& row : thread.rows)
      if (row.id == id) return true;
  return false;
}

std::int64_t UsernameChats::keptNow() {
  const std::int64_t at = now();
  keptClock_ = keptClock_ >= at ? keptClock_ + 1 : at;
  return keptClock_;
}

void UsernameChats::save() {
  hooks_.save();
}

void UsernameChats::changed(std::int64_t id) {
  save();
  hooks_.changed(id);
}

ChatRow* UsernameChats::held(ChatThread& thread, const std::string& mid, const std::string& body,
                             std::int64_t at, bool outgoing, std::optional<std::string> state) {
  ChatRow* chosen = nullptr;
  std::int64_t chosenDistance = 0;
  for (ChatRow& row : thread.rows) {
    if (row.mid == mid) return &row;
    if (row.mid || row.notice || row.outgoing != outgoing || row.body != body) continue;
    const std::int64_t d = std::llabs(row.time - at);
    const bool matches =
        d <= kNearMs || (!outgoing && d <= kLateInMs && hasRowAt(thread, std::max(row.time, at) - 1));
    if (matches && (!chosen || d < chosenDistance)) {
      chosen = &row;
      chosenDistance = d;
    }
  }
  if (!chosen) return nullptr;
  chosen->mid = mid;
  if (outgoing && chosen->state == "failed") {
    chosen->state = state.value_or("sending");
    if (chosen->handed()) chosen->kept = keptNow();
  }
  save();
  return chosen;
}

void UsernameChats::came(ChatThread& thread, std::int64_t at) {
  if (thread.readAt < at) thread.archived = false;
  if (thread.id == openThread_) {
    if (thread.readTo(at)) hooks_.read(thread.address, thread.readAt);
  } else if (thread.readAt < at) {
    thread.unread = true;
  }
}

void UsernameChats::insertSorted(ChatThread& thread, ChatRow row) {
  auto later = std::find_if(thread.rows.begin(), thread.rows.end(),
                            [&](const ChatRow& r) { return r.time > row.time; });
  thread.rows.insert(later, std::move(row));
}

std::int64_t UsernameChats::textOut(const std::string& address, const std::string& body,
                                    std::optional<std::int64_t> at, std::optional<std::string> mid,
                                    std::optional<std::string> state) {
  ChatThread& thread = threadWith(address);
  if (mid && mid->empty()) mid.reset();
  if (mid) {
    if (ChatRow* row = held(thread, *mid, body, at.value_or(now()), true, state)) {
      if (row->outgoing && thread.readTo(row->time)) changed(thread.id);
      return row->id;
    }
  }
  ChatRow row;
  row.id = nextRowId();
  row.body = body;
  row.time = at.value_or(now());
  row.outgoing = true;
  row.state = state.value_or("sending");
  row.mid = mid;
  row.kept = keptNow();
  const std::int64_t id = row.id;
  const std::int64_t time = row.time;
  if (at) {
    insertSorted(thread, std::move(row));
  } else {
    thread.rows.push_back(std::move(row));
  }
  thread.draft.reset();
  thread.readTo(time);
  changed(thread.id);
  return id;
}

std::pair<bool, std::int64_t> UsernameChats::textIn(const std::string& address, const std::string& body,
                                                    std::optional<std::int64_t> at, bool fresh,
                                                    std::optional<std::string> mid) {
  ChatThread& thread = threadWith(address);
  if (mid && mid->empty()) mid.reset();
  std::int64_t time = at.value_or(now());
  if (mid) {
    if (ChatRow* row = held(thread, *mid, body, time, false, std::nullopt)) return {false, row->time};
  }
  if (fresh && thread.readAt >= time) time = thread.readAt + 1;
  ChatRow row;
  row.id = nextRowId();
  row.body = body;
  row.time = time;
  row.state = "received";
  row.mid = mid;
  row.kept = keptNow();
  insertSorted(thread, std::move(row));
  came(thread, time);
  changed(thread.id);
  return {true, time};
}

void UsernameChats::callNote(const std::string& address, const std::string& body,
                             std::optional<std::int64_t> at, bool outgoing) {
  ChatThread& thread = threadWith(address);
  std::int64_t time = at.value_or(now());
  if (!outgoing && thread.readAt >= time) time = thread.readAt + 1;
  ChatRow row;
  row.id = nextRowId();
  row.body = body;
  row.time = time;
  row.outgoing = outgoing;
  row.state = outgoing ? "sent" : "received";
  row.notice = "call";
  thread.rows.push_back(std::move(row));
  if (!outgoing) came(thread, time);
  changed(thread.id);
}

std::pair<ChatThread*, ChatRow*> UsernameChats::findRow(std::int64_t rowId) {
  for (auto& [id, thread] : threads_)
    for (ChatRow& row : thread.rows)
      if (row.id == rowId) return {&thread, &row};
  return {nullptr, nullptr};
}

void UsernameChats::textState(std::int64_t rowId, const std::string& state) {
  auto [thread, row] = findRow(rowId);
  if (!row) return;
  if (state == "sent" && row->state != "sending") return;
  const bool wasHanded = row->handed();
  row->state = state;
  if (!wasHanded && row->handed()) row->kept = keptNow();
  changed(thread->id);
}

void UsernameChats::dropRow(std::int64_t rowId) {
  auto [thread, row] = findRow(rowId);
  if (row && row->state == "sending") deleteRow(rowId);
}

void UsernameChats::deleteRow(std::int64_t rowId) {
  auto [thread, row] = findRow(rowId);
  if (!thread) return;
  std::erase_if(thread->rows, [&](const ChatRow& r) { return r.id == rowId; });
  changed(thread->id);
}

base::Task<std::int64_t> UsernameChats::send(std::string address, std::string text) {
  if (text.empty()) throw zelko::Failure(kEmptySend);
  const std::int64_t id = threadWith(address).id;
  const bool handed = co_await hooks_.send(address, text);
  if (!handed) {
    // The thread may have gone while the friends service was asked; a failed row brings it back.
    ChatThread& thread = threads_.contains(id) ? *threads_.find(id) : threadWith(address);
    ChatRow row;
    row.id = nextRowId();
    row.body = text;
    row.time = now();
    row.outgoing = true;
    row.state = "failed";
    thread.rows.push_back(std::move(row));
    changed(thread.id);
    co_return thread.id;
  }
  co_return id;
}

void UsernameChats::remove(const std::vector<std::int64_t>& ids) {
  bool any = false;
  for (std::int64_t id : ids)
    any = threads_.erase(id) || any;
  if (any) changed(-1);
}

std::optional<std::string> UsernameChats::draft(std::int64_t id) const {
  const ChatThread* thread = threads_.find(id);
  return thread ? thread->draft : std::nullopt;
}

void UsernameChats::setDraft(std::int64_t id, const std::string& text) {
  ChatThread* thread = threads_.find(id);
  if (!thread) return;
  thread->draft = text.empty() ? std::nullopt : std::optional<std::string>(text);
  save();
}

void UsernameChats::flag(const std::string& name, std::int64_t id, bool on) {
  ChatThread* thread = threads_.find(id);
  if (!thread) return;
  if (name == "pinned") thread->pinned = on;
  if (name == "muted") thread->muted = on;
  changed(id);
}

void UsernameChats::archive(std::int64_t id, bool archived) {
  ChatThread* thread = threads_.find(id);
  if (!thread) return;
  thread->archived = archived;
  changed(id);
}

void UsernameChats::markRead(std::int64_t id) {
  ChatThread* thread = threads_.find(id);
  if (!thread) return;
  const bool wasUnread = thread->unread;
  const bool moved = thread->readTo(thread->newest());
  thread->unread = false;
  if (wasUnread || moved) {
    changed(id);
    hooks_.read(thread->address, thread->readAt);
  }
}

bool UsernameChats::joinRelabelled() {
  std::set<std::string> plain;
  std::set<std::string> qualified;
  for (const ChatPerson& person : hooks_.people()) {
    const std::string name = base::asciiLower(person.username);
    (name.find('@') == std::string::npos ? plain : qualified).insert(name);
  }
  bool joined = false;
  for (const std::int64_t id : threads_.keys()) {
    ChatThread* thread = threads_.find(id);
    if (!thread || !isUsername(thread->address)) continue;
    const std::string rest = base::asciiLower(thread->address.substr(1));
    const auto at = rest.find('@');
    if (at == std::string::npos || at == 0 || qualified.contains(rest) || !plain.contains(rest.substr(0, at)))
      continue;
    ChatThread& target = threadWith("@" + rest.substr(0, at));
    if (target.id == id) continue;
    thread = threads_.find(id);  // threadWith may have grown the map
    for (ChatRow& row : thread->rows)
      target.rows.push_back(std::move(row));
    std::stable_sort(target.rows.begin(), target.rows.end(),
                     [](const ChatRow& a, const ChatRow& b) { return a.time < b.time; });
    target.unread = target.unread || thread->unread;
    target.readAt = std::max(target.readAt, thread->readAt);
    target.pinned = target.pinned || thread->pinned;
    if (!target.draft) target.draft = thread->draft;
    threads_.erase(id);
    joined = true;
  }
  if (joined) changed(-1);
  return joined;
}

std::optional<ChatPerson> UsernameChats::buddyAt(std::string_view address) const {
  if (!isUsername(address)) return std::nullopt;
  const std::string wanted = base::asciiLower(address.substr(1));
  std::vector<ChatPerson> friends;
  for (const ChatPerson& person : hooks_.people())
    if (person.isFriend() && base::asciiLower(person.username) == wanted) friends.push_back(person);
  const auto kept = onePerUsername(friends);
  if (kept.empty()) return std::nullopt;
  return *kept.front();
}

base::Json UsernameChats::person(const std::string& address) const {
  if (address == kNotes) return {{"address", address}, {"name", core::t("Notes")}};
  base::Json map{{"address", address}, {"name", nullptr}};
  if (auto buddy = buddyAt(address)) {
    map["name"] = buddy->shown();
    if (photos_ && !buddy->picture.empty()) map["photo"] = "friend:" + buddy->id;
  }
  return map;
}

base::Json UsernameChats::conversation(const ChatThread& thread) const {
  const ChatRow* last = thread.rows.empty() ? nullptr : &thread.rows.back();
  std::string snippet;
  if (last) {
    snippet = hooks_.replyShown(last->body);
    if (last->outgoing && thread.address != kNotes) snippet = "You: " + snippet;
  }
  return {{"id", thread.id},
          {"date", std::min(last ? last->time : thread.made, now())},
          {"people", base::Json::array({person(thread.address)})},
          {"snippet", snippet},
          {"unread", thread.unread},
          {"error", last && last->state == "failed"},
          {"archived", thread.archived},
          {"pinned", thread.pinned},
          {"muted", thread.muted},
          {"blocked", false},
          {"draft", thread.draft ? base::Json(*thread.draft) : base::Json(nullptr)},
          {"encrypted", true}};
}

base::Json UsernameChats::messages(std::int64_t threadId, std::int64_t limit) const {
  base::Json list = base::Json::array();
  const ChatThread* thread = threads_.find(threadId);
  if (!thread) return list;
  const std::size_t count = thread->rows.size();
  const std::size_t take =
      limit > 0 && static_cast<std::size_t>(limit) < count ? static_cast<std::size_t>(limit) : count;
  for (std::size_t i = 0; i < take; ++i) {
    const ChatRow& row = thread->rows[count - 1 - i];
    base::Json map{{"id", row.id},       {"kind", "sms"},     {"address", thread->address},
                   {"body", row.body},   {"date", row.time},  {"outgoing", row.outgoing},
                   {"state", row.state}, {"encrypted", true}, {"via", "net"}};
    if (row.notice) map["notice"] = *row.notice;
    list.push_back(std::move(map));
  }
  return list;
}

std::vector<base::Json> UsernameChats::sorted(bool archived) {
  const bool username = hooks_.hasUsername();
  if (username && !threadOfAddress(kNotes)) {
    threadWith(kNotes).pinned = true;
    save();
  }
  std::vector<const ChatThread*> shown;
  for (const auto& [id, thread] : threads_) {
    if (thread.archived != archived) continue;
    if (thread.rows.empty() && !thread.draft && !(username && thread.address == kNotes)) continue;
    shown.push_back(&thread);
  }
  const auto lastTime = [](const ChatThread* t) { return t->rows.empty() ? t->made : t->rows.back().time; };
  std::stable_sort(shown.begin(), shown.end(),
                   [&](const ChatThread* a, const ChatThread* b) { return lastTime(a) > lastTime(b); });
  std::vector<base::Json> answer;
  for (const ChatThread* thread : shown)
    answer.push_back(conversation(*thread));
  return answer;
}

std::vector<base::Json> UsernameChats::search(const std::string& query) const {
  std::string wanted = base::asciiLower(query);
  std::erase(wanted, '@');
  std::vector<base::Json> hits;
  for (const ChatPerson& person : hooks_.people()) {
    if (!person.isFriend()) continue;
    if (!wanted.empty() && base::asciiLower(person.username).find(wanted) == std::string::npos &&
        base::asciiLower(person.name).find(wanted) == std::string::npos)
      continue;
    hits.push_back({{"name", person.shown()}, {"address", addressOf(person.username)}});
  }
  return hits;
}

std::vector<base::Json> UsernameChats::states() const {
  const std::vector<ChatPerson> people = hooks_.people();
  std::vector<ChatPerson> friends;
  for (const ChatPerson& person : people)
    if (person.isFriend()) friends.push_back(person);
  std::vector<base::Json> answer;
  for (const ChatPerson* kept : onePerUsername(friends)) {
    const std::string lower = base::asciiLower(kept->username);
    base::Json others = base::Json::array();
    for (const ChatPerson& other : friends)
      if (&other != kept && base::asciiLower(other.username) == lower) others.push_back(other.id);
    const std::string address = addressOf(kept->username);
    answer.push_back({{"address", address},
                      {"state", "on"},
                      {"friend", "yes"},
                      {"hasZelko", true},
                      {"person", person(address)},
                      {"id", kept->id},
                      {"others", std::move(others)}});
  }
  return answer;
}

std::vector<base::Json> UsernameChats::phoneRecords(const base::Json& list) {
  std::vector<base::Json> kept;
  if (!list.is_array()) return kept;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    if (!isUsername(base::readString(item, "address"))) kept.push_back(item);
  }
  return kept;
}

}  // namespace desktop
