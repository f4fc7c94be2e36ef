#include "app/core/facade/memory_calls.h"

#include <algorithm>
#include <utility>

#include "app/core/facade/not_available.h"
#include "app/core/records/read_rules.h"
#include "base/failure.h"

namespace core {
namespace {

std::int64_t dateOf(const Json& row) {
  const Json* d = present(row, "date");
  return d && d->is_number() ? wholeOf(*d) : 0;
}

std::int64_t idOf(const Json& row) {
  const Json* id = present(row, "id");
  return id && id->is_number() ? wholeOf(*id) : 0;
}

std::vector<std::string> addressesOf(const Json& people) {
  std::vector<std::string> out;
  if (people.is_array())
    for (const auto& p : people)
      if (p.is_object() && p.contains("address") && p["address"].is_string())
        out.push_back(p["address"].get<std::string>());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

MemoryCalls::MemoryCalls(CallsKind kind, std::set<std::string> capabilities)
    : kind_(kind), capabilities_(std::move(capabilities)) {}

bool MemoryCalls::offers(std::string_view capability) const {
  return capabilities_.count(std::string(capability)) != 0;
}

void MemoryCalls::on(const std::string& method, Handler handler) {
  handlers_[method] = std::move(handler);
}

void MemoryCalls::answer(const std::string& method, Json value) {
  on(method, [value](const Json&) { return value; });
}

void MemoryCalls::fail(const std::string& method, const std::string& text) {
  on(method, [text](const Json&) -> Json { throw zelko::Failure(text); });
}

void MemoryCalls::forget(const std::string& method) {
  handlers_.erase(method);
}

void MemoryCalls::release() {
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& settle : waiting)
    settle();
}

void MemoryCalls::delay(base::Millis by, base::Clock& clock) {
  delay_ = by;
  delayClock_ = &clock;
}

std::size_t MemoryCalls::count(const std::string& method) const {
  return static_cast<std::size_t>(
      std::count_if(log_.begin(), log_.end(), [&](const Call& c) { return c.method == method; }));
}

base::Task<Json> MemoryCalls::invokeMethod(std::string method, Json arguments) {
  log_.push_back({method, arguments});
  // Like the desktop backends, a call without a map reads as one with an empty map.
  const Json args = arguments.is_object() ? arguments : Json::object();
  base::Completer<Json> completer;
  std::function<void()> settle;
  try {
    auto handler = handlers_.find(method);
    Json value = handler != handlers_.end() ? handler->second(args) : answerFromMemory(method, args);
    settle = [completer, value = std::move(value)]() mutable { completer.complete(std::move(value)); };
  } catch (...) {
    settle = [completer, error = std::current_exception()]() mutable { completer.completeError(error); };
  }
  if (held_) {
    waiting_.push_back(std::move(settle));
  } else if (delayClock_ && delay_.count() > 0) {
    delayClock_->schedule(delay_, std::move(settle));
  } else {
    settle();
  }
  return completer.task();
}

Json MemoryCalls::answerFromMemory(const std::string& method, const Json& args) {
  auto thread = [&]() -> std::int64_t { return wholeOr(args, "thread", -1); };
  auto row = [&](std::int64_t id) -> Json* {
    auto it = threads_.find(id);
    return it == threads_.end() ? nullptr : &it->second;
  };

  if (method == "prefs") return Json(prefs_);
  if (method == "setPref") {
    prefs_[stringOr(args, "key")] = stringOr(args, "value");
    return nullptr;
  }
  if (method == "secretKeep") {
    const std::string value = stringOr(args, "value");
    if (value.empty()) {
      secrets_.erase(stringOr(args, "name"));
    } else {
      secrets_[stringOr(args, "name")] = value;
    }
    return nullptr;
  }
  if (method == "secretRead") {
    auto it = secrets_.find(stringOr(args, "name"));
    return it == secrets_.end() ? Json() : Json(it->second);
  }
  if (method == "conversationsPage") return conversationsPage(args);
  if (method == "conversation") {
    const Json* r = row(thread());
    return r ? *r : Json();
  }
  if (method == "messages") {
    Json out = Json::array();
    auto it = messages_.find(thread());
    if (it == messages_.end()) return out;
    const std::int64_t limit = wholeOr(args, "limit", 0);
    for (auto m = it->second.rbegin(); m != it->second.rend(); ++m) {
      if (limit > 0 && static_cast<std::int64_t>(out.size()) >= limit) break;
      out.push_back(*m);
    }
    return out;
  }
  if (method == "people") {
    const Json* r = row(thread());
    return r && r->contains("people") ? (*r)["people"] : Json::array();
  }
  if (method == "archivedCount") {
    return std::count_if(threads_.begin(), threads_.end(),
                         [](const auto& t) { return exactlyTrue(t.second, "archived"); });
  }
  if (method == "draft") {
    const Json* r = row(thread());
    return r && r->contains("draft") ? (*r)["draft"] : Json();
  }
  if (method == "setDraft" || method == "archive" || method == "markRead" || method == "threadFlag" ||
      method == "threadName") {
    Json* r = row(thread());
    if (!r) return nullptr;
    if (method == "setDraft") {
      const std::string text = stringOr(args, "text");
      if (text.empty()) {
        r->erase("draft");
      } else {
        (*r)["draft"] = text;
      }
    } else if (method == "archive") {
      (*r)["archived"] = exactlyTrue(args, "archived");
    } else if (method == "markRead") {
      (*r)["unread"] = false;
      for (auto& m : messages_[thread()])
        m["read"] = true;
    } else if (method == "threadFlag") {
      (*r)[stringOr(args, "name")] = exactlyTrue(args, "on");
    } else {
      (*r)["name"] = stringOr(args, "name");
    }
    return nullptr;
  }
  if (method == "deleteThread") {
    threads_.erase(thread());
    messages_.erase(thread());
    return nullptr;
  }
  if (method == "deleteThreads") {
    if (const Json* ids = present(args, "threads"); ids && ids->is_array())
      for (const auto& id : *ids)
        if (id.is_number()) {
          threads_.erase(wholeOf(id));
          messages_.erase(wholeOf(id));
        }
    return nullptr;
  }
  if (method == "deleteMessage" || method == "editMessage") {
    const std::string kind = stringOr(args, "kind");
    const std::int64_t id = wholeOr(args, "id", 0);
    for (auto& [threadId, list] : messages_)
      for (auto m = list.begin(); m != list.end(); ++m)
        if (idOf(*m) == id && stringOr(*m, "kind") == kind) {
          if (method == "deleteMessage") {
            list.erase(m);
          } else {
            if (!m->contains("original")) (*m)["original"] = stringOr(*m, "body");
            (*m)["body"] = stringOr(args, "body");
            (*m)["edited"] = true;
          }
          return nullptr;
        }
    return nullptr;
  }
  if (method == "threadFor") return threadFor(args.value("addresses", Json::array()));
  if (method == "send") {
    const Json addresses = args.value("addresses", Json::array());
    const std::int64_t id = threadFor(addresses);
    const std::int64_t now = clock_->epochMs();
    const std::string body = stringOr(args, "body");
    messages_[id].push_back(Json{{"id", nextRow_++},
                                 {"kind", "sms"},
                                 {"address", addresses.empty() ? "" : addresses[0]},
                                 {"body", body},
                                 {"date", now},
                                 {"outgoing", true},
                                 {"state", "sent"}});
    threads_[id]["date"] = now;
    threads_[id]["snippet"] = body;
    return id;
  }
  if (method == "part") {
    auto it = parts_.find(wholeOr(args, "id", 0));
    return it == parts_.end() ? Json() : Json(it->second);
  }
  throw NotAvailable(method);
}

Json MemoryCalls::conversationsPage(const Json& args) const {
  const bool archived = exactlyTrue(args, "archived");
  std::vector<const Json*> rows;
  for (const auto& [id, r] : threads_)
    if (exactlyTrue(r, "archived") == archived) rows.push_back(&r);
  std::sort(rows.begin(), rows.end(), [](const Json* a, const Json* b) {
    const auto da = dateOf(*a), db = dateOf(*b);
    return da != db ? da > db : idOf(*a) > idOf(*b);
  });
  const auto offset = static_cast<std::size_t>(std::max<std::int64_t>(0, wholeOr(args, "offset", 0)));
  const std::int64_t limit = wholeOr(args, "limit", 0);
  const std::size_t end =
      limit > 0 ? std::min(rows.size(), offset + static_cast<std::size_t>(limit)) : rows.size();
  Json items = Json::array();
  for (std::size_t i = offset; i < end; ++i)
    items.push_back(*rows[i]);
  // The first page brings the pinned threads that lie beyond it.
  if (offset == 0 && exactlyTrue(args, "pinned"))
    for (std::size_t i = end; i < rows.size(); ++i)
      if (exactlyTrue(*rows[i], "pinned")) items.push_back(*rows[i]);
  Json page = {{"items", std::move(items)}};
  if (end < rows.size()) page["next"] = end;
  return page;
}

std::int64_t MemoryCalls::threadFor(const Json& addresses) {
  std::vector<std::string> wanted;
  if (addresses.is_array())
    for (const auto& a : addresses)
      if (a.is_string()) wanted.push_back(a.get<std::string>());
  std::sort(wanted.begin(), wanted.end());
  for (const auto& [id, r] : threads_)
    if (addressesOf(r.value("people", Json::array())) == wanted) return id;
  const std::int64_t id = threads_.empty() ? 1 : threads_.rbegin()->first + 1;
  Json people = Json::array();
  for (const auto& a : wanted)
    people.push_back(Json{{"address", a}});
  threads_[id] = Json{{"id", id}, {"date", clock_->epochMs()}, {"people", std::move(people)}};
  return id;
}

}  // namespace core
