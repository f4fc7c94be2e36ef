#include "app/core/facade/update_state.h"

#include "app/core/records/read_rules.h"

namespace core {

UpdateState UpdateState::from(const base::Json& map) {
  UpdateState s;
  s.phase = stringOr(map, "phase", "idle");
  s.current = stringOr(map, "current");
  s.available = optionalString(map, "available");
  s.progress = optionalReal(map, "progress");
  s.error = optionalString(map, "error");
  s.autoUpdate = unlessExactlyFalse(map, "auto");
  s.canInstall = unlessExactlyFalse(map, "canInstall");
  s.source = stringOr(map, "source");
  s.required = optionalString(map, "required");
  return s;
}

base::Json UpdateState::toJson() const {
  base::Json j = {{"phase", phase},
                  {"current", current},
                  {"auto", autoUpdate},
                  {"canInstall", canInstall},
                  {"source", source}};
  if (available) j["available"] = *available;
  if (progress) j["progress"] = *progress;
  if (error) j["error"] = *error;
  if (required) j["required"] = *required;
  return j;
}

}  // namespace core
