#include "app/desktop/standalone/chat_thread.h"

#include <algorithm>

#include "app/core/records/shape_error.h"

namespace desktop {
namespace {

std::int64_t requiredNumber(const base::Json& object, const char* key) {
  auto value = base::readInt(object, key);
  if (!value) throw core::ShapeError(std::string("\"") + key + "\" is not a number");
  return *value;
}

std::optional<std::int64_t> optionalNumber(const base::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  auto value = base::readInt(object, key);
  if (!value) throw core::ShapeError(std::string("\"") + key + "\" is not a number");
  return value;
}

std::optional<std::string> optionalText(const base::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw core::ShapeError(std::string("\"") + key + "\" is not a text");
  return found->get<std::string>();
}

std::string textForm(const base::Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return "";
  return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

bool ChatRow::handed() const {
  return !notice && state != "failed" && state != "sending" && !body.empty();
}

base::Json ChatRow::toJson() const {
  base::Json object{{"i", id}, {"b", body}, {"t", time}, {"o", outgoing}, {"s", state}};
  if (notice) object["n"] = *notice;
  if (mid) object["m"] = *mid;
  if (kept) object["k"] = *kept;
  return object;
}

ChatRow ChatRow::fromJson(const base::Json& object) {
  if (!object.is_object()) throw core::ShapeError("a row is not a map");
  ChatRow row;
  row.id = requiredNumber(object, "i");
  row.time = requiredNumber(object, "t");
  row.body = textForm(object, "b");
  row.state = textForm(object, "s");
  row.outgoing = base::readTrue(object, "o");
  row.notice = optionalText(object, "n");
  row.mid = optionalText(object, "m");
  row.kept = optionalNumber(object, "k");
  return row;
}

std::int64_t ChatThread::newest() const {
  if (rows.empty()) return made;
  std::int64_t most = rows.front().time;
  for (const ChatRow& row : rows)
    most = std::max(most, row.time);
  return most;
}

std::int64_t ChatThread::newestIn() const {
  std::int64_t most = 0;
  for (const ChatRow& row : rows)
    if (!row.outgoing) most = std::max(most, row.time);
  return most;
}

bool ChatThread::readTo(std::int64_t at) {
  if (readAt >= at) return false;
  readAt = at;
  if (unread && readAt >= newestIn()) unread = false;
  return true;
}

base::Json ChatThread::toJson() const {
  base::Json list = base::Json::array();
  for (const ChatRow& row : rows)
    list.push_back(row.toJson());
  return {{"id", id},
          {"a", address},
          {"m", made},
          {"u", unread},
          {"ra", readAt},
          {"ar", archived},
          {"p", pinned},
          {"mu", muted},
          {"d", draft ? base::Json(*draft) : base::Json(nullptr)},
          {"rows", std::move(list)}};
}

ChatThread ChatThread::fromJson(const base::Json& object, std::int64_t now) {
  if (!object.is_object()) throw core::ShapeError("a thread is not a map");
  ChatThread thread;
  thread.id = requiredNumber(object, "id");
  thread.address = textForm(object, "a");
  thread.made = optionalNumber(object, "m").value_or(now);
  thread.unread = base::readTrue(object, "u");
  thread.archived = base::readTrue(object, "ar");
  thread.pinned = base::readTrue(object, "p");
  thread.muted = base::readTrue(object, "mu");
  thread.readAt = optionalNumber(object, "ra").value_or(0);
  thread.draft = optionalText(object, "d");
  if (auto rows = object.find("rows"); rows != object.end() && !rows->is_null()) {
    if (!rows->is_array()) throw core::ShapeError("\"rows\" is not a list");
    for (const auto& row : *rows)
      thread.rows.push_back(ChatRow::fromJson(row));
  }
  if (!thread.unread && thread.readAt == 0) thread.readAt = thread.newest();
  return thread;
}

}  // namespace desktop
