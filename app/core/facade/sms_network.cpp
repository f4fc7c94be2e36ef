// The facade's calls for the app network's store: friends and groups, texts with friends, read marks, the
// network identity, named secrets and packets that travel as phone texts.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"
#include "app/core/records/shape_error.h"
#include "base/bytes.h"

namespace core {

base::Task<Json> Sms::buddies(Json what) {
  Json args = {{"what", std::move(what)}};
  co_return co_await envelope("buddies", std::move(args));
}

base::Task<std::string> Sms::buddiesKept() {
  // A computer that follows its phone keeps no friends list of its own.
  if (followsPhone()) co_return "[]";
  const Json answer = co_await invoke("buddiesKept");
  co_return answer.is_null() ? std::string("[]") : answers::string(answer, "buddiesKept");
}

base::Task<void> Sms::buddiesKeep(std::string json) {
  if (followsPhone()) co_return;
  Json args = {{"json", json}};
  co_await command("buddiesKeep", std::move(args));
}

base::Task<std::vector<Json>> Sms::groups() {
  const Json answer = answers::list(co_await invoke("groups"), "groups");
  co_return std::vector<Json>(answer.begin(), answer.end());
}

base::Task<std::string> Sms::groupDraft(std::string id, std::string name,
                                        std::vector<std::string> addresses) {
  Json args = {{"id", id}, {"name", name}, {"addresses", Json(addresses)}};
  co_return answers::string(co_await invoke("groupDraft", std::move(args)), "groupDraft");
}

base::Task<Json> Sms::groupSave(std::string state) {
  Json args = {{"state", state}};
  co_return answers::map(co_await invoke("groupSave", std::move(args)), "groupSave", true);
}

base::Task<void> Sms::groupNote(std::string id, std::string body) {
  Json args = {{"id", id}, {"body", body}};
  co_await command("groupNote", std::move(args));
}

base::Task<std::string> Sms::groupMember(std::string address) {
  Json args = {{"address", address}};
  co_return answers::string(co_await invoke("groupMember", std::move(args)), "groupMember");
}

base::Task<void> Sms::groupTextIn(std::string id, std::string from, std::string body, std::int64_t at) {
  Json args = {{"id", id}, {"from", from}, {"body", body}, {"at", at}};
  co_await command("groupTextIn", std::move(args));
}

base::Task<std::int64_t> Sms::groupTextOut(std::string id, std::string body) {
  Json args = {{"id", id}, {"body", body}};
  co_return answers::whole(co_await invoke("groupTextOut", std::move(args)), "groupTextOut", true);
}

base::Task<void> Sms::groupTextState(std::int64_t row, std::string state) {
  Json args = {{"row", row}, {"state", state}};
  co_await command("groupTextState", std::move(args));
}

base::Task<std::int64_t> Sms::netTextOut(std::string address, std::string body, std::int64_t at,
                                         std::string mid, std::optional<std::string> state) {
  Json args = {{"address", address}, {"body", body}, {"at", at}, {"mid", mid}};
  if (state) args["state"] = *state;
  co_return answers::whole(co_await invoke("netTextOut", std::move(args)), "netTextOut", true);
}

base::Task<std::optional<std::int64_t>> Sms::netTextIn(std::string address, std::string body, std::int64_t at,
                                                       bool fresh, std::string mid) {
  Json args = {{"address", address}, {"body", body}, {"at", at}, {"fresh", fresh}, {"mid", mid}};
  const Json answer = co_await invoke("netTextIn", std::move(args));
  if (!answer.is_number()) co_return std::nullopt;
  co_return wholeOf(answer);
}

base::Task<void> Sms::netTextState(std::int64_t id, std::string state) {
  Json args = {{"id", id}, {"state", state}};
  co_await command("netTextState", std::move(args));
}

base::Task<void> Sms::netTextDrop(std::int64_t id) {
  Json args = {{"id", id}};
  co_await command("netTextDrop", std::move(args));
}

base::Task<std::vector<Json>> Sms::netHistory(std::optional<std::int64_t> before,
                                              std::optional<std::int64_t> since) {
  Json args = Json::object();
  if (since) args["since"] = *since;
  if (before) args["before"] = *before;
  const Json answer = answers::list(co_await invoke("netHistory", std::move(args)), "netHistory");
  co_return std::vector<Json>(answer.begin(), answer.end());
}

base::Task<std::int64_t> Sms::netHistoryKeep(std::string address, Json rows,
                                             std::optional<std::int64_t> readAt) {
  Json args = {{"address", address}, {"rows", std::move(rows)}};
  if (readAt) args["readAt"] = *readAt;
  co_return answers::whole(co_await invoke("netHistoryKeep", std::move(args)), "netHistoryKeep", false, 0);
}

base::Task<std::optional<std::map<std::string, std::int64_t>>> Sms::netReadMarks() {
  const Json answer = co_await invoke("netReadMarks");
  if (!answer.is_object()) co_return std::nullopt;
  std::map<std::string, std::int64_t> marks;
  for (const auto& [address, at] : answer.items())
    if (at.is_number()) marks.emplace(address, wholeOf(at));
  co_return marks;
}

base::Task<bool> Sms::netReadKeep(std::string address, std::int64_t at) {
  Json args = {{"address", address}, {"at", at}};
  const Json answer = co_await invoke("netReadKeep", std::move(args));
  co_return answer.is_boolean() && answer.get<bool>();
}

base::Task<NetIdentity> Sms::netIdentity() {
  const Json map = answers::map(co_await invoke("netIdentity"), "netIdentity", true);
  NetIdentity identity{requiredString(map, "id"), {}};
  auto key = base::fromBase64(requiredString(map, "key"));
  if (!key) throw ShapeError("\"netIdentity\" answered a key that is not base64");
  identity.key = std::move(*key);
  co_return identity;
}

base::Task<base::Bytes> Sms::netSign(base::Bytes message) {
  Json args = {{"message", answers::bytesValue(message)}};
  co_return answers::bytes(co_await invoke("netSign", std::move(args)), "netSign");
}

base::Task<std::vector<NetPeer>> Sms::netPeers() {
  const Json answer = co_await invoke("netPeers");
  std::vector<NetPeer> out;
  for (const auto& map : answers::listOfMaps(answer, "netPeers")) {
    const Json* key = present(map, "key");
    if (!key) throw ShapeError("\"netPeers\" answered a peer without a key");
    out.push_back(
        NetPeer{requiredString(map, "address"), requiredString(map, "id"), answers::bytes(*key, "netPeers")});
  }
  co_return out;
}

base::Task<void> Sms::identityImport(base::Bytes scalar, base::Bytes publicKey) {
  Json args = {{"scalar", answers::bytesValue(scalar)}, {"public", answers::bytesValue(publicKey)}};
  base::wipe(scalar);
  co_await command("identityImport", std::move(args));
}

base::Task<base::Bytes> Sms::identityExport() {
  co_return answers::bytes(co_await invoke("identityExport"), "identityExport");
}

base::Task<bool> Sms::identityForget() {
  if (followsPhone()) co_return false;
  try {
    const Json answer = co_await invoke("identityForget");
    co_return answer.is_boolean() && answer.get<bool>();
  } catch (const std::exception&) {
    co_return false;
  }
}

base::Task<void> Sms::secretKeep(std::string name, std::string value) {
  Json args = {{"name", name}, {"value", value}};
  co_await command("secretKeep", std::move(args));
}

base::Task<std::optional<std::string>> Sms::secretRead(std::string name) {
  Json args = {{"name", name}};
  co_return answers::optionalString(co_await invoke("secretRead", std::move(args)), "secretRead");
}

base::Task<bool> Sms::netSmsAvailable() {
  co_return answers::boolean(co_await invoke("netSmsAvailable"), "netSmsAvailable");
}

base::Task<void> Sms::netSmsSend(std::string address, base::Bytes bytes) {
  Json args = {{"address", address}, {"bytes", answers::bytesValue(bytes)}};
  co_await command("netSmsSend", std::move(args));
}

base::Task<std::vector<NetSms>> Sms::netSmsDrain() {
  const Json answer = co_await invoke("netSmsDrain");
  std::vector<NetSms> out;
  for (const auto& map : answers::listOfMaps(answer, "netSmsDrain")) {
    const Json* bytes = present(map, "bytes");
    if (!bytes) throw ShapeError("\"netSmsDrain\" answered a packet without bytes");
    out.push_back(NetSms{requiredString(map, "address"), answers::bytes(*bytes, "netSmsDrain")});
  }
  co_return out;
}

base::Task<Json> Sms::me(Json what) {
  Json args = {{"what", std::move(what)}};
  co_return co_await envelope("me", std::move(args));
}

base::Task<Json> Sms::handover(Json what) {
  Json args = {{"what", std::move(what)}};
  co_return co_await envelope("handover", std::move(args));
}

}  // namespace core
