#include "app/core/facade/phone_status.h"

#include "app/core/records/shape_error.h"

namespace core {
namespace {

std::optional<std::string> stringIfString(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

std::optional<MmsAttempt> attempt(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_object()) throw ShapeError("\"" + std::string(key) + "\" is not a map");
  return MmsAttempt::from(*v);
}

std::string said(const std::optional<bool>& value, const char* yes, const char* no) {
  return value ? (*value ? yes : no) : "not said";
}

}  // namespace

SmsStatus SmsStatus::from(const Json& map) {
  SmsStatus s;
  s.isDefault = exactlyTrue(map, "isDefault");
  s.contacts = exactlyTrue(map, "contacts");
  s.notifications = exactlyTrue(map, "notifications");
  s.phone = exactlyTrue(map, "phone");
  s.gmInstalled = exactlyTrue(map, "gmInstalled");
  s.bridge = exactlyTrue(map, "bridge");
  s.sms = exactlyTrue(map, "sms");
  s.gmDefault = exactlyTrue(map, "gmDefault");
  s.bubbles = stringIfString(map, "bubbles");
  if (const Json* battery = present(map, "battery"); battery && battery->is_boolean())
    s.battery = battery->get<bool>();
  return s;
}

Arriving Arriving::from(const Json& answer) {
  Arriving a;
  if (!answer.is_object()) return a;
  a.old = optionalString(answer, "old");
  a.oldLabel = optionalString(answer, "oldLabel");
  a.oldInstalled = exactlyTrue(answer, "oldInstalled");
  a.oldHasRcs = exactlyTrue(answer, "oldHasRcs");
  a.texts = optionalWhole(answer, "texts");
  a.recentTexts = optionalWhole(answer, "recentTexts");
  a.pictures = optionalWhole(answer, "pictures");
  a.lastReceived = optionalMoment(answer, "lastReceived");
  a.samsungChats = optionalWhole(answer, "samsungChats");
  a.sideloaded = exactlyTrue(answer, "sideloaded");
  return a;
}

MmsStatus MmsStatus::from(const Json& map) {
  MmsStatus s;
  s.dataOn = optionalBool(map, "dataOn");
  s.carrier = optionalString(map, "carrier");
  s.sim = unlessExactlyFalse(map, "sim");
  s.allowed = optionalBool(map, "allowed");
  s.maxBytes = optionalWhole(map, "maxBytes");
  s.lastSend = attempt(map, "lastSend");
  s.lastDownload = attempt(map, "lastDownload");
  s.waiting = wholeOr(map, "waiting", 0);
  return s;
}

std::string MmsStatus::report() const {
  std::string out = "Corvel 0.13.46, picture messages";
  out += "\nCarrier: " + carrier.value_or("not said");
  out += std::string("\nSIM for texts: ") + (sim ? "yes" : "none");
  out += "\nMobile data: " + said(dataOn, "on", "off");
  out += "\nAllowed by the carrier's settings: " + said(allowed, "yes", "no");
  out +=
      "\nLargest message: " + (maxBytes ? std::to_string(*maxBytes / 1024) + " KB" : std::string("not said"));
  out += "\nLast sent: " + (lastSend ? lastSend->line() : std::string("none yet"));
  out += "\nLast fetched: " + (lastDownload ? lastDownload->line() : std::string("none yet"));
  out += "\nWaiting to be fetched: " + std::to_string(waiting);
  return out;
}

GmChannel GmChannel::from(const Json& map) {
  GmChannel c;
  const Json* id = present(map, "id");
  c.id = id ? textForm(*id) : "null";
  const Json* name = present(map, "name");
  c.name = name ? textForm(*name) : c.id;
  c.loud = exactlyTrue(map, "loud");
  c.conversation = optionalString(map, "conversation");
  c.title = optionalString(map, "title");
  return c;
}

}  // namespace core
