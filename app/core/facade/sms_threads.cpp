// The facade's calls for threads, messages and picked files.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"
#include "app/core/facade/sms_caches.h"
#include "app/core/records/shape_error.h"

namespace core {
namespace {

Json listOf(const std::vector<std::string>& items) {
  return Json(items);
}

}  // namespace

base::Task<std::vector<Message>> Sms::messages(std::int64_t thread, std::int64_t limit) {
  Json args = {{"thread", thread}, {"limit", limit}};
  const Json answer = co_await invoke("messages", std::move(args));
  std::vector<Message> out;
  for (const auto& map : answers::listOfMaps(answer, "messages"))
    out.push_back(Message::from(map));
  co_return out;
}

base::Task<std::optional<Conversation>> Sms::conversation(std::int64_t thread) {
  Json args = {{"thread", thread}};
  const Json answer = co_await invoke("conversation", std::move(args));
  const std::optional<Json> map = answers::optionalMap(answer, "conversation");
  if (!map) co_return std::nullopt;
  co_return Conversation::from(*map);
}

base::Task<ConversationPage> Sms::conversationsPage(PageQuery query) {
  Json args = {{"limit", query.limit},
               {"offset", query.offset},
               {"pinned", query.pinned},
               {"archived", query.archived}};
  const Json answer = co_await invoke("conversationsPage", std::move(args));
  co_return ConversationPage::from(answer);
}

base::Task<std::vector<Person>> Sms::people(std::int64_t thread) {
  Json args = {{"thread", thread}};
  const Json answer = co_await invoke("people", std::move(args));
  std::vector<Person> out;
  for (const auto& map : answers::listOfMaps(answer, "people"))
    out.push_back(Person::from(map));
  co_return out;
}

base::Task<std::int64_t> Sms::archivedCount() {
  co_return answers::whole(co_await invoke("archivedCount"), "archivedCount", false, 0);
}

base::Task<std::optional<std::string>> Sms::draft(std::int64_t thread) {
  Json args = {{"thread", thread}};
  co_return answers::optionalString(co_await invoke("draft", std::move(args)), "draft");
}

base::Task<std::optional<base::Bytes>> Sms::fetchPhoto(std::string uri) {
  Json args = {{"uri", uri}};
  co_return answers::optionalBytes(co_await invoke("photo", std::move(args)), "photo");
}

base::Task<std::optional<base::Bytes>> Sms::photo(std::string uri) {
  // Bounded, and a failed request is asked again: a passing error must not hide a face for the whole run.
  return cachedRequest<std::string, std::optional<base::Bytes>>(
      caches_->photos, uri, kPhotoCacheSize, [this, uri] { return fetchPhoto(uri); },
      [](const std::optional<base::Bytes>&) { return true; }, alive_);
}

base::Task<std::int64_t> Sms::send(std::vector<std::string> addresses, std::string body,
                                   std::vector<std::string> attachments) {
  Json args = {{"addresses", listOf(addresses)}, {"body", body}, {"attachments", listOf(attachments)}};
  co_return answers::whole(co_await invoke("send", std::move(args)), "send", true);
}

base::Task<std::int64_t> Sms::sendSticker(std::vector<std::string> addresses, base::Bytes picture,
                                          std::string name) {
  Json args = {{"addresses", listOf(addresses)}, {"picture", answers::bytesValue(picture)}, {"name", name}};
  co_return answers::whole(co_await invoke("sendSticker", std::move(args)), "sendSticker", true);
}

base::Task<std::int64_t> Sms::threadFor(std::vector<std::string> addresses) {
  Json args = {{"addresses", listOf(addresses)}};
  co_return answers::whole(co_await invoke("threadFor", std::move(args)), "threadFor", true);
}

base::Task<void> Sms::markRead(std::int64_t thread) {
  Json args = {{"thread", thread}};
  co_await invoke("markRead", std::move(args));
  read_.add(thread);
}

base::Task<void> Sms::archive(std::int64_t thread, bool archived) {
  Json args = {{"thread", thread}, {"archived", archived}};
  co_await invoke("archive", std::move(args));
  changed_.add(thread);
}

base::Task<void> Sms::threadFlag(std::string name, std::int64_t thread, bool on) {
  Json args = {{"name", name}, {"thread", thread}, {"on", on}};
  co_await command("threadFlag", std::move(args));
}

base::Task<void> Sms::setThreadName(std::int64_t thread, std::string name) {
  Json args = {{"thread", thread}, {"name", name}};
  co_await command("threadName", std::move(args));
}

base::Task<void> Sms::setDraft(std::int64_t thread, std::string text) {
  Json args = {{"thread", thread}, {"text", text}};
  co_await command("setDraft", std::move(args));
}

base::Task<void> Sms::setOpenThread(std::optional<std::int64_t> thread) {
  Json args = {{"thread", thread.value_or(-1)}};
  co_await command("setOpenThread", std::move(args));
}

base::Task<void> Sms::cancelNotification(std::int64_t thread) {
  Json args = {{"thread", thread}};
  co_await command("cancelChat", std::move(args));
}

base::Task<void> Sms::deleteThread(std::int64_t thread) {
  Json args = {{"thread", thread}};
  co_await command("deleteThread", std::move(args));
}

base::Task<void> Sms::deleteThreads(std::vector<std::int64_t> threads) {
  Json args = {{"threads", Json(threads)}};
  co_await command("deleteThreads", std::move(args));
}

base::Task<void> Sms::deleteMessage(Message message) {
  Json args = {{"kind", message.kind}, {"id", message.id}};
  co_await command("deleteMessage", std::move(args));
}

base::Task<void> Sms::editMessage(Message message, std::string body) {
  Json args = {{"kind", message.kind}, {"id", message.id}, {"body", body}};
  co_await command("editMessage", std::move(args));
}

base::Task<void> Sms::openInApp(std::int64_t thread) {
  Json args = {{"thread", thread}};
  co_await command("openInApp", std::move(args));
}

base::Task<std::vector<std::string>> Sms::pickImages() {
  co_return answers::listOfStrings(co_await invoke("pickImages"), "pickImages");
}

base::Task<std::vector<std::string>> Sms::pickFiles() {
  co_return answers::listOfStrings(co_await invoke("pickFiles"), "pickFiles");
}

base::Task<KeptFile> Sms::keepFile(std::string uri) {
  Json args = {{"uri", uri}};
  const Json map = answers::map(co_await invoke("keepFile", std::move(args)), "keepFile", true);
  co_return KeptFile{requiredString(map, "name"), requiredString(map, "path"), requiredWhole(map, "size")};
}

base::Task<std::string> Sms::cacheCopy(std::string path) {
  if (!path.starts_with("content:")) co_return path;
  Json args = {{"uri", path}};
  const Json answer = co_await invoke("cacheCopy", std::move(args));
  if (answer.is_null()) throw ShapeError("\"cacheCopy\" did not answer a path");
  co_return answers::string(answer, "cacheCopy");
}

base::Task<std::vector<DescribedFile>> Sms::describeFiles(std::vector<std::string> uris) {
  Json args = {{"uris", listOf(uris)}};
  const Json answer = answers::list(co_await invoke("describeFiles", std::move(args)), "describeFiles");
  std::vector<DescribedFile> out;
  for (const auto& map : answer) {
    if (!map.is_object()) continue;
    DescribedFile file;
    const Json* uri = present(map, "uri");
    file.uri = uri ? textForm(*uri) : "null";
    const Json* name = present(map, "name");
    file.name = name ? textForm(*name) : "file";
    file.size = wholeOr(map, "size", -1);
    const Json* mime = present(map, "mime");
    file.mime = mime ? textForm(*mime) : "application/octet-stream";
    out.push_back(std::move(file));
  }
  co_return out;
}

base::Task<void> Sms::openFile(std::string path, std::optional<std::string> name) {
  Json args = {{"path", path}, {"name", name ? Json(*name) : Json()}};
  co_await command("openFile", std::move(args));
}

}  // namespace core
