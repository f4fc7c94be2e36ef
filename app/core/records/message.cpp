#include "app/core/records/message.h"

#include "app/core/records/shape_error.h"

namespace core {

Message Message::from(const Json& map) {
  requireMap(map, "a message");
  Message m;
  m.id = requiredWhole(map, "id");
  m.kind = requiredString(map, "kind");
  m.address = stringOr(map, "address");
  m.body = stringOr(map, "body");
  m.date = requiredMoment(map, "date");
  m.outgoing = exactlyTrue(map, "outgoing");
  m.state = stringOr(map, "state", "sent");
  if (const Json* parts = present(map, "parts")) {
    if (!parts->is_array()) throw ShapeError("\"parts\" is not a list");
    for (const auto& part : *parts)
      m.parts.push_back(Attachment::from(requireMap(part, "a part")));
  }
  m.edited = exactlyTrue(map, "edited");
  m.original = optionalString(map, "original");
  m.encrypted = exactlyTrue(map, "encrypted");
  m.notice = optionalString(map, "notice");
  m.why = optionalString(map, "why");
  m.missing = optionalString(map, "missing");
  m.via = optionalString(map, "via");
  m.read = unlessExactlyFalse(map, "read");
  if (const Json* reactions = present(map, "reactions")) {
    if (!reactions->is_array()) throw ShapeError("\"reactions\" is not a list");
    for (const auto& r : *reactions)
      m.reactions.push_back(textForm(r));
  }
  return m;
}

std::optional<Message> Message::fromJson(const Json& map) {
  try {
    return from(map);
  } catch (const ShapeError&) {
    return std::nullopt;
  }
}

Json Message::toJson() const {
  Json j = {{"id", id},
            {"kind", kind},
            {"address", address},
            {"body", body},
            {"date", epochMsOf(date)},
            {"outgoing", outgoing},
            {"state", state},
            {"edited", edited},
            {"encrypted", encrypted},
            {"read", read},
            {"parts", Json::array()},
            {"reactions", reactions}};
  for (const auto& p : parts)
    j["parts"].push_back(p.toJson());
  if (original) j["original"] = *original;
  if (notice) j["notice"] = *notice;
  if (why) j["why"] = *why;
  if (missing) j["missing"] = *missing;
  if (via) j["via"] = *via;
  return j;
}

std::string Message::key() const {
  return kind + ":" + std::to_string(id);
}

MmsAttempt MmsAttempt::from(const Json& map) {
  requireMap(map, "an attempt");
  MmsAttempt a;
  a.at = requiredMoment(map, "at");
  a.ok = exactlyTrue(map, "ok");
  a.detail = stringOr(map, "detail");
  return a;
}

Json MmsAttempt::toJson() const {
  return Json{{"at", epochMsOf(at)}, {"ok", ok}, {"detail", detail}};
}

std::string MmsAttempt::line() const {
  return std::string(ok ? "worked" : "failed") + ": " + detail + " (" + localMinute(at) + ")";
}

}  // namespace core
