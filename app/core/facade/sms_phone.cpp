// The facade's calls for the phone as a texting device: status, picture messages, blocking, system pages and
// the phone-texts web link.
#include <utility>

#include "app/core/facade/answers.h"
#include "app/core/facade/sms.h"

namespace core {

base::Task<SmsStatus> Sms::status() {
  co_return SmsStatus::from(answers::map(co_await invoke("status"), "status", true));
}

base::Task<SmsStatus> Sms::requestSms() {
  co_return SmsStatus::from(answers::map(co_await invoke("requestSms"), "requestSms", false));
}

base::Task<SmsStatus> Sms::requestPermissions() {
  co_return SmsStatus::from(answers::map(co_await invoke("requestPermissions"), "requestPermissions", true));
}

base::Task<bool> Sms::requestDefault() {
  co_return answers::boolean(co_await invoke("requestDefault"), "requestDefault");
}

base::Task<Arriving> Sms::arriving() {
  co_return Arriving::from(co_await invoke("arriving"));
}

base::Task<bool> Sms::keyboardHere() {
  co_return answers::boolean(co_await invoke("keyboardHere"), "keyboardHere");
}

base::Task<std::optional<std::string>> Sms::ownNumber() {
  co_return answers::optionalString(co_await invoke("ownNumber"), "ownNumber");
}

base::Task<MmsStatus> Sms::mmsStatus() {
  co_return MmsStatus::from(answers::map(co_await invoke("mmsStatus"), "mmsStatus", false));
}

base::Task<std::int64_t> Sms::mmsRetry() {
  co_return answers::whole(co_await invoke("mmsRetry"), "mmsRetry", false, 0);
}

base::Task<void> Sms::resendMms(std::int64_t id, std::optional<std::string> body) {
  Json args = {{"id", id}, {"body", body ? Json(*body) : Json()}};
  co_await command("resendMms", std::move(args));
}

base::Task<void> Sms::retryDownload(Message message) {
  Json args = {{"id", message.id}};
  co_await command("retryDownload", std::move(args));
}

base::Task<std::vector<Person>> Sms::blockedNumbers() {
  const Json answer = co_await invoke("blockedNumbers");
  std::vector<Person> out;
  for (const auto& map : answers::listOfMaps(answer, "blockedNumbers"))
    out.push_back(Person::from(map));
  co_return out;
}

base::Task<void> Sms::setBlocked(std::string address, bool blocked) {
  Json args = {{"address", address}, {"blocked", blocked}};
  co_await command("setBlocked", std::move(args));
}

base::Task<Json> Sms::rcsOfPhone() {
  co_return co_await envelope("rcs", Json::object());
}

base::Task<bool> Sms::isRcsGroup(std::int64_t thread) {
  Json args = {{"thread", thread}};
  try {
    co_return answers::boolean(co_await invoke("rcsGroup", std::move(args)), "rcsGroup");
  } catch (const std::exception&) {
    co_return false;
  }
}

base::Task<void> Sms::openDefaultApps() {
  co_await command("openDefaultApps");
}

base::Task<void> Sms::openOldApp() {
  co_await command("openOldApp");
}

base::Task<void> Sms::openRcsOff() {
  co_await command("openRcsOff");
}

base::Task<void> Sms::notificationSettings() {
  co_await command("notificationSettings");
}

base::Task<void> Sms::bubbleSettings() {
  co_await command("bubbleSettings");
}

base::Task<void> Sms::openAppInfo() {
  co_await command("openAppInfo");
}

namespace {

std::optional<bool> maybeBool(const Json& answer, std::string_view call) {
  if (answer.is_null()) return std::nullopt;
  return answers::boolean(answer, call);
}

}  // namespace

base::Task<std::optional<bool>> Sms::openBridgeAccess() {
  co_return maybeBool(co_await invoke("bridgeAccess"), "bridgeAccess");
}

base::Task<std::optional<bool>> Sms::openGm() {
  co_return maybeBool(co_await invoke("openGm"), "openGm");
}

base::Task<std::optional<bool>> Sms::openGmNotifications() {
  co_return maybeBool(co_await invoke("openGmNotifications"), "openGmNotifications");
}

base::Task<std::optional<bool>> Sms::openGmChannel(GmChannel channel) {
  Json args = {{"id", channel.id},
               {"conversation", channel.conversation ? Json(*channel.conversation) : Json()}};
  co_return maybeBool(co_await invoke("openGmChannel", std::move(args)), "openGmChannel");
}

base::Task<std::vector<GmChannel>> Sms::gmChannels() {
  const Json answer = co_await invoke("gmChannels");
  std::vector<GmChannel> out;
  for (const auto& map : answers::listOfMaps(answer, "gmChannels"))
    out.push_back(GmChannel::from(map));
  co_return out;
}

base::Task<Json> Sms::gmWebState() {
  co_return co_await envelope("gmWebState", nullptr);
}

base::Task<Json> Sms::gmWebPair() {
  co_return co_await envelope("gmWebPair", nullptr);
}

base::Task<Json> Sms::gmWebPairGoogle(std::map<std::string, std::string> cookies) {
  Json args = {{"cookies", Json(cookies)}};
  co_return co_await envelope("gmWebPairGoogle", std::move(args));
}

base::Task<Json> Sms::gmWebUnpair() {
  co_return co_await envelope("gmWebUnpair", nullptr);
}

}  // namespace core
