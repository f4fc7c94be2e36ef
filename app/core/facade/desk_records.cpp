#include "app/core/facade/desk_records.h"

#include "app/core/facade/answers.h"
#include "app/core/records/shape_error.h"

namespace core {
namespace {

std::optional<Moment> dateUnlessZero(const Json& map, std::string_view key) {
  auto moment = optionalMoment(map, key);
  if (moment && epochMsOf(*moment) == 0) return std::nullopt;
  return moment;
}

}  // namespace

PairingState PairingState::from(const Json& map) {
  PairingState s;
  s.phase = stringOr(map, "phase", "none");
  s.name = stringOr(map, "name");
  s.mode = stringOr(map, "mode", "both");
  s.offered = stringOr(map, "offered", "both");
  s.relay = stringOr(map, "relay");
  s.code = optionalString(map, "code");
  s.mine = exactlyTrue(map, "mine");
  s.theirs = exactlyTrue(map, "theirs");
  s.error = optionalString(map, "error");
  return s;
}

Computer Computer::from(const Json& map) {
  Computer c;
  c.id = stringOr(map, "id");
  c.name = stringOr(map, "name", "A computer");
  c.mode = stringOr(map, "mode", "both");
  c.relay = stringOr(map, "relay");
  c.since = dateUnlessZero(map, "since");
  c.seen = dateUnlessZero(map, "seen");
  c.via = optionalString(map, "via");
  return c;
}

VideoPreview VideoPreview::from(const Json& answer) {
  VideoPreview p;
  if (answer.is_null()) return p;
  if (!answer.is_object()) throw ShapeError("a video preview is not a map");
  if (const Json* picture = present(answer, "picture")) p.picture = answers::bytes(*picture, "videoPreview");
  p.millis = wholeOr(answer, "millis", 0);
  p.width = wholeOr(answer, "width", 0);
  p.height = wholeOr(answer, "height", 0);
  p.videoWidth = wholeOr(answer, "videoWidth", 0);
  p.videoHeight = wholeOr(answer, "videoHeight", 0);
  p.bytes = wholeOr(answer, "bytes", 0);
  return p;
}

}  // namespace core
