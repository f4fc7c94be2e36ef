// The facade's calls for the phone's own services: translation, summaries, reminders and the like, the
// outside chat bridge and chat backgrounds. The phone's services have no counterpart on a computer, so most
// of these answer their default there without a call.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"

namespace core {
namespace {

const Json kFailed = {{"state", "failed"}};

}  // namespace

base::Task<Json> Sms::translate(std::string text, std::vector<std::string> known, std::string to,
                                bool wifiOnly) {
  if (standalone_) co_return Json{{"state", "unavailable"}};
  Json args = {{"text", text}, {"to", to}, {"known", Json(known)}, {"fetch", true}, {"wifiOnly", wifiOnly}};
  try {
    const std::optional<Json> map =
        answers::optionalMap(co_await invoke("translate", std::move(args)), "translate");
    co_return map ? *map : kFailed;
  } catch (const std::exception&) {
    co_return kFailed;
  }
}

base::Task<std::vector<Json>> Sms::translateLanguages() {
  if (standalone_) co_return std::vector<Json>{};
  try {
    co_return answers::listOfMaps(co_await invoke("translateLanguages"), "translateLanguages");
  } catch (const std::exception&) {
    co_return std::vector<Json>{};
  }
}

base::Task<bool> Sms::translateModel(std::string tag) {
  if (standalone_) co_return false;
  Json args = {{"tag", tag}, {"action", "delete"}, {"wifiOnly", true}};
  try {
    co_return answers::boolean(co_await invoke("translateModel", std::move(args)), "translateModel");
  } catch (const std::exception&) {
    co_return false;
  }
}

base::Task<std::string> Sms::summaryStatus() {
  if (remote()) co_return "unavailable";
  try {
    const Json answer = co_await invoke("summaryStatus");
    co_return answer.is_null() ? std::string("unavailable") : answers::string(answer, "summaryStatus");
  } catch (const std::exception&) {
    co_return "unavailable";
  }
}

base::Task<std::optional<std::string>> Sms::summarize(std::string text) {
  if (remote()) co_return std::nullopt;
  Json args = {{"text", text}};
  try {
    co_return answers::optionalString(co_await invoke("summarize", std::move(args)), "summarize");
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Task<std::vector<std::string>> Sms::smartReplies(std::vector<Json> messages) {
  std::vector<std::string> out;
  if (remote()) co_return out;
  Json args = {{"messages", Json(messages)}};
  try {
    for (const auto& reply : answers::list(co_await invoke("smartReplies", std::move(args)), "smartReplies"))
      if (reply.is_string()) out.push_back(reply.get<std::string>());
  } catch (const std::exception&) {
    out.clear();
  }
  co_return out;
}

namespace {

// A phone-only call that answers a boolean: false on a computer, on an absent answer and on any failure.
base::Task<bool> phoneFlag(base::Task<Json> call) {
  try {
    const Json answer = co_await call;
    co_return answer.is_boolean() && answer.get<bool>();
  } catch (const std::exception&) {
    co_return false;
  }
}

}  // namespace

base::Task<bool> Sms::remind(std::int64_t thread, std::string title, std::string body, std::int64_t at) {
  if (remote()) co_return false;
  Json args = {{"thread", thread}, {"title", title}, {"body", body}, {"at", at}};
  co_return co_await phoneFlag(invoke("remind", std::move(args)));
}

base::Task<bool> Sms::addEvent(std::string title, std::int64_t begin, bool allDay, std::string notes) {
  if (remote()) co_return false;
  Json args = {{"title", title}, {"begin", begin}, {"allDay", allDay}, {"notes", notes}};
  co_return co_await phoneFlag(invoke("addEvent", std::move(args)));
}

base::Task<bool> Sms::openMap(std::string place) {
  if (remote()) co_return false;
  Json args = {{"place", place}};
  co_return co_await phoneFlag(invoke("openMap", std::move(args)));
}

base::Task<bool> Sms::addContact(std::string address) {
  if (remote()) co_return false;
  Json args = {{"address", address}};
  co_return co_await phoneFlag(invoke("addContact", std::move(args)));
}

base::Task<bool> Sms::addHiddenLists(std::map<std::string, std::int64_t> threads,
                                     std::vector<std::string> msgs) {
  if (remote()) co_return false;
  Json args = {{"threads", Json(threads)}, {"msgs", Json(msgs)}};
  co_return co_await phoneFlag(invoke("addHiddenLists", std::move(args)));
}

base::Task<void> Sms::notifyInbox(std::string, std::string, std::string, std::string, bool) {
  co_return;
}

base::Task<void> Sms::cancelInbox(std::string) {
  co_return;
}

base::Task<Json> Sms::telegram(Json what) {
  Json args = {{"what", std::move(what)}};
  co_return co_await envelope("telegram", std::move(args));
}

base::Task<Json> Sms::signInsOfPhone() {
  Json args = {{"what", Json::object()}};
  co_return co_await envelope("signins", std::move(args));
}

base::Task<std::optional<std::string>> Sms::importBackground(std::string uri, std::string name) {
  Json args = {{"uri", uri}, {"name", name}};
  co_return answers::optionalString(co_await invoke("importBackground", std::move(args)), "importBackground");
}

base::Task<void> Sms::deleteBackground(std::string name) {
  Json args = {{"name", name}};
  co_await command("deleteBackground", std::move(args));
}

base::Task<void> Sms::shareBackground(std::vector<std::string> addresses, std::int64_t thread,
                                      std::string raw) {
  Json args = {{"addresses", Json(addresses)}, {"thread", thread}, {"raw", raw}};
  co_await command("shareBackground", std::move(args));
}

}  // namespace core
