#include "app/core/facade/facade_events.h"

#include "app/core/records/read_rules.h"
#include "app/core/records/shape_error.h"

namespace core {

VoicePlayback VoicePlayback::from(const base::Json& map) {
  VoicePlayback v;
  v.part = wholeOr(map, "part", -1);
  v.position = wholeOr(map, "position", 0);
  v.duration = wholeOr(map, "duration", 0);
  v.playing = exactlyTrue(map, "playing");
  return v;
}

OpenRequest OpenRequest::from(const base::Json& map) {
  OpenRequest r;
  r.thread = optionalWhole(map, "thread");
  if (const base::Json* list = present(map, "addresses")) {
    if (!list->is_array()) throw ShapeError("\"addresses\" is not a list");
    for (const auto& a : *list) {
      if (!a.is_string()) throw ShapeError("\"addresses\" holds a value that is not a string");
      r.addresses.push_back(a.get<std::string>());
    }
  }
  r.body = optionalString(map, "body");
  r.desk = exactlyTrue(map, "desk");
  r.pair = optionalString(map, "pair");
  r.inbox = optionalString(map, "inbox");
  r.circle = optionalString(map, "circle");
  r.add = optionalString(map, "add");
  r.relay = optionalString(map, "relay");
  return r;
}

}  // namespace core
