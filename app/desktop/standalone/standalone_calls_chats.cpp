// The standalone backend's calls on username chats and kept people.
#include <utility>

#include "app/desktop/standalone/standalone_args.h"
#include "app/desktop/standalone/standalone_calls.h"
#include "base/failure.h"

namespace desktop {

using base::Json;

std::optional<Json> StandaloneCalls::chatCall(const std::string& method, const Json& args) {
  UsernameChats& chats = *chats_;
  if (method == "e2eList") return Json(chats.states());
  if (method == "e2e") {
    const std::string address = args::text(args, "address");
    for (const Json& state : chats.states())
      if (state.value("address", "") == address) return state;
    return Json{{"address", address}, {"state", "none"}};
  }
  if (method == "friendSet") return Json();
  if (method == "netTextOut")
    return Json(chats.textOut(args::text(args, "address"), args::text(args, "body"), args::number(args, "at"),
                              args::optionalText(args, "mid"), args::optionalText(args, "state")));
  if (method == "netTextState") {
    const std::int64_t id = args::numberOr(args, "id", 0);
    chats.textState(id, args::text(args, "state"));
    return Json();
  }
  if (method == "netTextDrop") {
    chats.dropRow(args::numberOr(args, "id", 0));
    return Json();
  }
  if (method == "callNote") {
    const std::int64_t at = args::numberOr(args, "at", clock_.epochMs());
    chats.callNote(args::text(args, "address"), args::text(args, "body"), at, core::exactlyTrue(args, "out"));
    return Json();
  }
  if (method == "netTextIn") return netTextIn(args);
  if (method == "netReadMarks") return Json(chats.readMarks());
  if (method == "netReadKeep") return netReadKeep(args);
  if (method == "netHistory")
    return chats.historyAnswer(args::number(args, "before"), args::number(args, "since"));
  if (method == "netHistoryKeep") {
    const Json* rows = core::present(args, "rows");
    const Json list = rows ? *rows : Json::array();
    return Json(chats.keepHistory(args::text(args, "address"), UsernameChats::pastRows(list),
                                  UsernameChats::pastIds(list), args::number(args, "readAt")));
  }
  if (method == "conversations") return Json(chats.sorted(false));
  if (method == "conversationsPage") return conversationsPage(args);
  if (method == "conversation") {
    const ChatThread* thread = chats.thread(args::numberOr(args, "thread", 0));
    return thread ? chats.conversation(*thread) : Json();
  }
  if (method == "archivedCount") return Json(static_cast<std::int64_t>(chats.sorted(true).size()));
  if (method == "messages")
    return chats.messages(args::numberOr(args, "thread", 0), args::numberOr(args, "limit", 0));
  if (method == "people") {
    const ChatThread* thread = chats.thread(args::numberOr(args, "thread", 0));
    return thread ? Json::array({chats.person(thread->address)}) : Json::array();
  }
  if (method == "threadFor") {
    const std::vector<std::string> addresses = args::texts(args, "addresses");
    if (addresses.size() != 1) return Json(-1);
    const std::int64_t id = chats.threadWith(addresses.front()).id;
    save();
    return Json(id);
  }
  if (method == "markRead") {
    const std::int64_t thread = args::numberOr(args, "thread", 0);
    chats.markRead(thread);
    parts_.readNotice(thread);
    return Json();
  }
  if (method == "setOpenThread") {
    chats.setOpenThread(args::numberOr(args, "thread", -1));
    return Json();
  }
  if (method == "deleteThread") {
    chats.remove({args::numberOr(args, "thread", 0)});
    return Json();
  }
  if (method == "deleteThreads") {
    chats.remove(args::numbers(args, "threads"));
    return Json();
  }
  if (method == "deleteMessage") {
    chats.deleteRow(args::numberOr(args, "id", 0));
    return Json();
  }
  if (method == "archive") {
    chats.archive(args::numberOr(args, "thread", 0), core::exactlyTrue(args, "archived"));
    return Json();
  }
  if (method == "threadFlag") {
    chats.flag(args::text(args, "name"), args::numberOr(args, "thread", 0), core::exactlyTrue(args, "on"));
    return Json();
  }
  if (method == "draft") {
    const std::optional<std::string> draft = chats.draft(args::numberOr(args, "thread", 0));
    return draft ? Json(*draft) : Json();
  }
  if (method == "setDraft") {
    chats.setDraft(args::numberOr(args, "thread", 0), args::textOrEmpty(args, "text"));
    return Json();
  }
  if (method == "contact") return chats.person(args::text(args, "address"));
  if (method == "searchContacts") return Json(chats.search(args::textOrEmpty(args, "query")));
  return std::nullopt;
}

Json StandaloneCalls::netTextIn(const Json& args) {
  const std::string address = args::text(args, "address");
  const std::string body = args::text(args, "body");
  const std::int64_t at = args::numberOr(args, "at", clock_.epochMs());
  const auto [fresh, time] = chats_->textIn(address, body, at, core::unlessExactlyFalse(args, "fresh"),
                                            args::optionalText(args, "mid"));
  if (fresh) {
    const ChatThread& thread = chats_->threadWith(address);
    if (!thread.muted && thread.unread) notices().soon(thread.id, body);
  }
  return Json(time);
}

Json StandaloneCalls::netReadKeep(const Json& args) {
  const std::string address = args::text(args, "address");
  const bool moved = chats_->readUpTo(address, args::numberOr(args, "at", 0));
  if (moved) {
    const ChatThread& thread = chats_->threadWith(address);
    if (!thread.unread) parts_.readNotice(thread.id);
  }
  return Json(moved);
}

Json StandaloneCalls::conversationsPage(const Json& args) {
  const std::vector<Json> all = chats_->sorted(core::exactlyTrue(args, "archived"));
  const std::int64_t offset = std::max<std::int64_t>(0, args::numberOr(args, "offset", 0));
  const std::int64_t limit = args::numberOr(args, "limit", 0);
  const std::int64_t count = static_cast<std::int64_t>(all.size());
  const std::int64_t from = std::min(offset, count);
  const std::int64_t to = limit > 0 ? std::min(count, from + limit) : count;
  Json items = Json::array();
  for (std::int64_t i = from; i < to; ++i)
    items.push_back(all[static_cast<std::size_t>(i)]);
  if (core::exactlyTrue(args, "pinned") && offset == 0)
    for (std::int64_t i = 0; i < count; ++i)
      if ((i < from || i >= to) && all[static_cast<std::size_t>(i)].value("pinned", false))
        items.push_back(all[static_cast<std::size_t>(i)]);
  const Json next = limit > 0 && offset + limit < count ? Json(offset + limit) : Json();
  return Json{{"items", std::move(items)}, {"next", next}};
}

base::Task<Json> StandaloneCalls::send(Json args) {
  const std::vector<std::string> addresses = args::texts(args, "addresses");
  if (addresses.size() != 1) throw zelko::Failure(kOneFriend);
  std::string address = addresses.front();
  std::string body = args::textOrEmpty(args, "body");
  const std::int64_t thread = co_await chats_->send(std::move(address), std::move(body));
  co_return Json(thread);
}

}  // namespace desktop
