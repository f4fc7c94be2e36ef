#include "app/desktop/standalone/username_overlay.h"

#include <algorithm>
#include <utility>

#include "app/core/facade/sms.h"
#include "app/desktop/standalone/friends.h"
#include "app/desktop/standalone/standalone_args.h"
#include "app/desktop/store/private_files.h"
#include "app/doviridaz/message/corrections.h"
#include "app/doviridaz/people/buddy.h"
#include "base/failure.h"
#include "base/log.h"
#include "base/private_file.h"

namespace desktop {
namespace {

using base::Json;
namespace fs = std::filesystem;

base::Task<void> done() {
  co_return;
}

base::Task<void> writeAfter(base::Task<void> previous, fs::path file, std::string text) {
  try {
    co_await previous;
  } catch (const std::exception&) {
  }
  try {
    fs::create_directories(file.parent_path());
    PrivateFiles::writeSync(file, text);
  } catch (const std::exception& e) {
    // The next change writes the whole store again.
    base::log::warning("overlay", std::string("the chats file was not written: ") + e.what());
  }
}

bool isName(const Json& args, const char* key) {
  const Json* value = core::present(args, key);
  return value && value->is_string() && value->get<std::string>().starts_with("@");
}

}  // namespace

UsernameOverlay::UsernameOverlay(std::shared_ptr<core::SmsCalls> calls, fs::path file)
    : UsernameOverlay(std::move(calls), std::move(file), Parts()) {}

UsernameOverlay::UsernameOverlay(std::shared_ptr<core::SmsCalls> calls, fs::path file, Parts parts)
    : core::LayeredCalls(std::move(calls)),
      file_(std::move(file)),
      parts_(std::move(parts)),
      clock_(parts_.clock ? *parts_.clock : base::Clock::current()),
      saveChain_(done()) {
  if (!parts_.changed)
    parts_.changed = [](std::int64_t thread) { core::Sms::instance().changed().add(thread); };
  UsernameChats::Hooks hooks;
  hooks.people = [this] { return people_; };
  hooks.hasUsername = [this] { return parts_.hasUsername && parts_.hasUsername(); };
  hooks.read = [](const std::string& address, std::int64_t at) { Friends::noteReadIfRunning(address, at); };
  hooks.save = [this] { save(); };
  hooks.send = [](std::string address, std::string text) {
    return Friends::send(std::move(address), std::move(text));
  };
  hooks.changed = [this](std::int64_t thread) { parts_.changed(thread); };
  hooks.replyShown = [](std::string_view text) { return doviridaz::dmReplyShown(text); };
  chats_ = std::make_unique<UsernameChats>(std::move(hooks), kBase, false, clock_);
}

ChatNotice& UsernameOverlay::notices() {
  if (!notices_)
    notices_ = std::make_unique<ChatNotice>(
        *chats_,
        [this](const Json& notice) {
          auto shown = [](UsernameOverlay* self, Json map) -> base::Task<void> {
            co_await base::boundTo(self->lifetime_);
            try {
              co_await self->sayNotice(std::move(map));
            } catch (const std::exception&) {
            }
          };
          shown(this, notice);
        },
        clock_);
  return *notices_;
}

base::Task<std::optional<Json>> UsernameOverlay::ownCalls(std::string, Json) {
  co_return notMine();
}

base::Task<void> UsernameOverlay::sayNotice(Json notice) {
  co_await below().invokeMethod("notifyChat", std::move(notice));
}

base::Task<void> UsernameOverlay::dropNotice(std::int64_t thread) {
  Json args = {{"thread", thread}};
  co_await below().invokeMethod("cancelChat", std::move(args));
}

void UsernameOverlay::dropNoticeQuietly(std::int64_t thread) {
  auto drop = [](UsernameOverlay* self, std::int64_t id) -> base::Task<void> {
    co_await base::boundTo(self->lifetime_);
    try {
      co_await self->dropNotice(id);
    } catch (const std::exception&) {
    }
  };
  drop(this, thread);
}

void UsernameOverlay::keepBuddies(const std::string& json) {
  people_.clear();
  try {
    const base::OrderedJson list = base::OrderedJson::parse(json);
    if (!list.is_array()) throw core::ShapeError("the people are not a list");
    for (const auto& item : list)
      if (auto buddy = doviridaz::Buddy::fromJson(item))
        people_.push_back(
            ChatPerson{buddy->username, buddy->id, buddy->key, buddy->name, buddy->state, buddy->picture});
  } catch (const std::exception&) {
    people_.clear();
  }
  chats_->joinRelabelled();
}

base::Task<void> UsernameOverlay::load() {
  try {
    const auto bytes = base::readFileBytes(file_);
    if (bytes) {
      const Json stored = Json::parse(std::string(bytes->begin(), bytes->end()));
      if (stored.is_object()) chats_->load(stored);
    }
  } catch (const std::exception& e) {
    base::log::warning("overlay", std::string("the chats file was read only in part: ") + e.what());
  }
  std::string people = "[]";
  try {
    const Json kept = co_await below().invokeMethod("buddiesKept", Json());
    if (kept.is_string()) people = kept.get<std::string>();
  } catch (const std::exception&) {
  }
  keepBuddies(people);
}

void UsernameOverlay::save() {
  saveChain_ = writeAfter(saveChain_, file_, chats_->toJson().dump());
}

base::Task<void> UsernameOverlay::written() {
  base::Task<void> chain = saveChain_;
  co_await chain;
}

base::Task<std::optional<Json>> UsernameOverlay::answerOwn(std::string method, Json arguments) {
  Json args = arguments.is_object() ? arguments : Json::object();
  co_return co_await answer(std::move(method), std::move(args), std::move(arguments));
}

base::Task<std::optional<Json>> UsernameOverlay::answer(std::string method, Json args, Json raw) {
  std::optional<Json> own = co_await ownCalls(method, args);
  if (own) co_return own;
  const std::optional<std::int64_t> thread = args::number(args, "thread");
  const std::optional<std::int64_t> id = args::number(args, "id");
  UsernameChats& chats = *chats_;

  if (std::optional<Json> named = nameCall(method, args)) co_return named;
  if (method == "netHistory")
    co_return chats.historyAnswer(args::number(args, "before"), args::number(args, "since"));
  if (method == "netReadMarks") co_return Json(chats.readMarks());
  if (id && chats.ownsRow(*id)) {
    if (method == "netTextState") {
      chats.textState(*id, args::text(args, "state"));
      co_return Json();
    }
    if (method == "netTextDrop") {
      chats.dropRow(*id);
      co_return Json();
    }
    if (method == "deleteMessage") {
      chats.deleteRow(*id);
      co_return Json();
    }
  }
  if (thread && chats.ownsThread(*thread))
    if (std::optional<Json> local = localThreadCall(method, args, *thread)) co_return local;
  std::optional<Json> mixed = co_await mixedCall(method, args, std::move(raw));
  if (mixed) co_return mixed;
  co_return co_await openOrSend(std::move(method), std::move(args));
}

std::optional<Json> UsernameOverlay::nameCall(const std::string& method, const Json& args) {
  UsernameChats& chats = *chats_;
  if (method == "netReadKeep") {
    if (!isName(args, "address")) return Json(false);
    const std::string address = args::text(args, "address");
    const bool moved = chats.readUpTo(address, args::numberOr(args, "at", 0));
    if (moved) {
      const ChatThread& thread = chats.threadWith(address);
      if (!thread.unread) dropNoticeQuietly(thread.id);
    }
    return Json(moved);
  }
  if (!isName(args, "address")) return std::nullopt;
  const std::string address = args::text(args, "address");
  if (method == "netTextOut")
    return Json(chats.textOut(address, args::text(args, "body"), args::number(args, "at"),
                              args::optionalText(args, "mid"), args::optionalText(args, "state")));
  if (method == "callNote") {
    chats.callNote(address, args::text(args, "body"), args::numberOr(args, "at", clock_.epochMs()),
                   core::exactlyTrue(args, "out"));
    return Json();
  }
  if (method == "netTextIn") {
    const std::string body = args::text(args, "body");
    const auto [fresh, time] =
        chats.textIn(address, body, args::numberOr(args, "at", clock_.epochMs()),
                     core::unlessExactlyFalse(args, "fresh"), args::optionalText(args, "mid"));
    if (fresh) {
      const ChatThread& thread = chats.threadWith(address);
      if (!thread.muted && thread.unread) notices().soon(thread.id, body);
    }
    return Json(time);
  }
  if (method == "netHistoryKeep") {
    const Json* rows = core::present(args, "rows");
    const Json list = rows ? *rows : Json::array();
    return Json(chats.keepHistory(address, UsernameChats::pastRows(list), UsernameChats::pastIds(list),
                                  args::number(args, "readAt")));
  }
  if (method == "e2e") {
    for (const Json& state : chats.states())
      if (state.value("address", "") == address) return state;
    return Json{{"address", address}, {"state", "none"}};
  }
  if (method == "friendSet") return Json();
  if (method == "contact") return chats.person(address);
  return std::nullopt;
}

std::optional<Json> UsernameOverlay::localThreadCall(const std::string& method, const Json& args,
                                                     std::int64_t thread) {
  UsernameChats& chats = *chats_;
  if (method == "conversation") return chats.conversation(*chats.thread(thread));
  if (method == "messages") return chats.messages(thread, args::numberOr(args, "limit", 0));
  if (method == "people") return Json::array({chats.person(chats.thread(thread)->address)});
  if (method == "markRead") {
    chats.markRead(thread);
    dropNoticeQuietly(thread);
    return Json();
  }
  if (method == "archive") {
    chats.archive(thread, core::exactlyTrue(args, "archived"));
    return Json();
  }
  if (method == "threadFlag") {
    chats.flag(args::text(args, "name"), thread, core::exactlyTrue(args, "on"));
    return Json();
  }
  if (method == "draft") {
    const std::optional<std::string> draft = chats.draft(thread);
    return draft ? Json(*draft) : Json();
  }
  if (method == "setDraft") {
    chats.setDraft(thread, args::textOrEmpty(args, "text"));
    return Json();
  }
  if (method == "deleteThread") {
    chats.remove({thread});
    return Json();
  }
  return std::nullopt;
}

base::Task<std::optional<Json>> UsernameOverlay::mixedCall(std::string method, Json args, Json raw) {
  UsernameChats& chats = *chats_;
  if (method == "buddiesKeep") {
    const Json* json = core::present(args, "json");
    keepBuddies(json ? core::textForm(*json) : "[]");
    co_return notMine();
  }
  if (method == "setOpenThread") {
    chats.setOpenThread(args::numberOr(args, "thread", -1));
    co_return notMine();
  }
  if (method == "e2eList") {
    const Json phone = co_await below().invokeMethod("e2eList", Json());
    Json list = Json(UsernameChats::phoneRecords(phone));
    for (Json& state : chats.states())
      list.push_back(std::move(state));
    co_return list;
  }
  if (method == "searchContacts") {
    Json asked = raw.is_null() ? Json::object() : raw;
    const Json phone = co_await below().invokeMethod("searchContacts", std::move(asked));
    Json list = phone.is_array() ? phone : Json::array();
    for (Json& hit : chats.search(args::textOrEmpty(args, "query")))
      list.push_back(std::move(hit));
    co_return list;
  }
  if (method == "conversations") {
    Json list = Json::array();
    if (!textsOff()) {
      const Json phone = co_await below().invokeMethod("conversations", std::move(raw));
      if (phone.is_array()) list = phone;
    }
    for (Json& row : chats.sorted(false))
      list.push_back(std::move(row));
    co_return list;
  }
  if (method == "conversationsPage") {
    if (textsOff()) co_return Json{{"items", Json::array()}, {"next", nullptr}};
    Json asked = raw.is_null() ? Json::object() : raw;
    Json page = co_await below().invokeMethod("conversationsPage", std::move(asked));
    if (!page.is_object()) page = Json::object();
    const std::optional<std::int64_t> offset = args::number(args, "offset");
    if (offset && *offset != 0) co_return page;
    Json items = page.contains("items") && page["items"].is_array() ? page["items"] : Json::array();
    for (Json& row : chats.sorted(core::exactlyTrue(args, "archived")))
      items.push_back(std::move(row));
    page["items"] = std::move(items);
    co_return page;
  }
  if (method == "archivedCount") {
    std::int64_t count = 0;
    if (!textsOff()) {
      const Json phone = co_await below().invokeMethod("archivedCount", Json());
      if (phone.is_number()) count = core::wholeOf(phone);
    }
    co_return Json(count + static_cast<std::int64_t>(chats.sorted(true).size()));
  }
  if (method == "deleteThreads") {
    std::vector<std::int64_t> local;
    Json others = Json::array();
    for (std::int64_t id : args::numbers(args, "threads")) {
      if (chats.ownsThread(id)) {
        local.push_back(id);
      } else {
        others.push_back(id);
      }
    }
    if (!local.empty()) chats.remove(local);
    if (!others.empty()) {
      Json rest = args;
      rest["threads"] = std::move(others);
      co_await below().invokeMethod("deleteThreads", std::move(rest));
    }
    co_return Json();
  }
  co_return notMine();
}

base::Task<std::optional<Json>> UsernameOverlay::openOrSend(std::string method, Json args) {
  if (method != "threadFor" && method != "send") co_return notMine();
  const std::vector<std::string> addresses = args::texts(args, "addresses");
  const bool anyName = std::any_of(addresses.begin(), addresses.end(), [](const std::string& address) {
    return UsernameChats::isUsername(address);
  });
  if (method == "threadFor") {
    if (addresses.size() == 1 && anyName) {
      const std::int64_t id = chats_->threadWith(addresses.front()).id;
      save();
      co_return Json(id);
    }
  } else if (anyName) {
    if (addresses.size() != 1) throw zelko::Failure(kOnTheirOwn);
    std::string address = addresses.front();
    std::string body = args::textOrEmpty(args, "body");
    const std::int64_t thread = co_await chats_->send(std::move(address), std::move(body));
    co_return Json(thread);
  }
  if (textsOff()) throw zelko::Failure(kTextsOff);
  co_return notMine();
}

}  // namespace desktop
