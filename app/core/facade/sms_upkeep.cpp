// The facade's calls for pairing computers, updates, restarts, links and the developer log.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"
#include "base/log.h"
#include "base/text.h"

namespace core {
namespace {

constexpr const char* kVersion = "0.13.46";

// Links reach outside programs; only these schemes may be handed on.
bool openableLink(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = base::asciiLower(url.substr(0, colon));
  return scheme == "https" || scheme == "http" || scheme == "mailto" || scheme == "zelkomsg";
}

base::Task<void> quietly(base::Task<void> call) {
  try {
    co_await call;
  } catch (const std::exception&) {
  }
}

}  // namespace

base::Task<PairingState> Sms::beginPairing(std::string code) {
  // "mode" is always sent, without a value.
  Json args = {{"code", code}, {"mode", nullptr}};
  co_return PairingState::from(
      answers::map(co_await invoke("deskBegin", std::move(args)), "deskBegin", true));
}

base::Task<PairingState> Sms::pairing() {
  co_return PairingState::from(answers::map(co_await invoke("deskState"), "deskState", true));
}

base::Task<PairingState> Sms::setPairingMode(std::string mode) {
  Json args = {{"mode", mode}};
  co_return PairingState::from(
      answers::map(co_await invoke("deskPendingMode", std::move(args)), "deskPendingMode", true));
}

base::Task<void> Sms::confirmPairing() {
  co_await command("deskConfirm");
}

base::Task<void> Sms::cancelPairing() {
  co_await command("deskCancel");
}

base::Task<void> Sms::pairingShown() {
  co_await command("deskDone");
}

base::Task<std::string> Sms::pairingCodeName(std::string code) {
  Json args = {{"code", code}};
  const Json map = answers::map(co_await invoke("deskPeek", std::move(args)), "deskPeek", true);
  co_return stringOr(map, "name", "A computer");
}

base::Task<ScannedCode> Sms::scanPairingCode() {
  const Json map = answers::map(co_await invoke("deskScan"), "deskScan", true);
  co_return ScannedCode{exactlyTrue(map, "denied"), optionalString(map, "text")};
}

base::Task<std::vector<Computer>> Sms::computers() {
  const Json answer = co_await invoke("deskList");
  std::vector<Computer> out;
  for (const auto& map : answers::listOfMaps(answer, "deskList"))
    out.push_back(Computer::from(map));
  co_return out;
}

base::Task<void> Sms::unpairComputer(std::string id) {
  Json args = {{"id", id}};
  co_await command("deskUnpair", std::move(args));
}

base::Task<void> Sms::setComputerMode(std::string id, std::string mode) {
  Json args = {{"id", id}, {"mode", mode}};
  co_await command("deskSetMode", std::move(args));
}

base::Task<std::vector<std::string>> Sms::phoneAddresses() {
  const Json answer = answers::list(co_await invoke("deskAddresses"), "deskAddresses");
  std::vector<std::string> out;
  for (const auto& address : answer)
    out.push_back(textForm(address));
  co_return out;
}

base::Task<bool> Sms::unrestrictedBattery() {
  co_return answers::boolean(co_await invoke("deskUnrestricted"), "deskUnrestricted");
}

base::Task<void> Sms::deskNotificationSettings() {
  co_await command("deskNotificationSettings");
}

base::Task<UpdateState> Sms::update() {
  co_return UpdateState::from(answers::map(co_await invoke("update"), "update", true));
}

base::Task<void> Sms::updateCheck(bool install) {
  Json args = {{"install", install}};
  co_await command("updateCheck", std::move(args));
}

base::Task<void> Sms::updateInstall() {
  co_await command("updateInstall");
}

base::Task<void> Sms::allowInstalls() {
  co_await command("allowInstalls");
}

base::Task<void> Sms::setAutoUpdate(bool on) {
  Json args = {{"on", on}};
  co_await command("setAutoUpdate", std::move(args));
}

base::Task<void> Sms::updateOnPage() {
  co_await command("updatePage");
}

base::Task<bool> Sms::restartApp() {
  // A setting written just before the restart must not be lost.
  co_await prefsWritten();
  co_return answers::boolean(co_await invoke("restartApp"), "restartApp");
}

base::Task<void> Sms::wipeHere(std::optional<std::string> note) {
  Json args = {{"note", note ? Json(*note) : Json()}};
  co_await command("wipeHere", std::move(args));
}

base::Task<bool> Sms::openLink(std::string url) {
  if (!openableLink(url)) {
    base::log::warning("sms", "refused to open a link of another scheme");
    co_return false;
  }
  Json args = {{"url", url}};
  co_return answers::boolean(co_await invoke("openLink", std::move(args)), "openLink");
}

base::Task<void> Sms::shareText(std::string subject, std::string text) {
  Json args = {{"subject", subject}, {"text", text}};
  co_await command("shareText", std::move(args));
}

void Sms::devLog(std::string tag, std::string line) {
  // The log can be shared as a report, so keys and tokens are taken out before the line leaves.
  Json args = {{"tag", base::log::redact(tag)}, {"line", base::log::redact(line)}};
  quietly(command("devLog", std::move(args)));
}

base::Task<DevLog> Sms::devLogRead() {
  Json args = {{"version", kVersion}};
  const Json map = answers::map(co_await invoke("devLogRead", std::move(args)), "devLogRead", false);
  DevLog log;
  if (const Json* lines = present(map, "lines")) log.lines = answers::listOfStrings(*lines, "devLogRead");
  log.report = stringOr(map, "report");
  co_return log;
}

base::Task<void> Sms::devLogClear() {
  co_await command("devLogClear");
}

}  // namespace core
