#pragma once

#include <optional>
#include <string>

#include "base/json.h"

namespace core {

// The state of the app's own updates, as the "update" call and "update" events carry it.
struct UpdateState {
  std::string phase = "idle";
  std::string current;
  std::optional<std::string> available;
  std::optional<double> progress;
  std::optional<std::string> error;
  bool autoUpdate = true;  // "auto"
  bool canInstall = true;
  std::string source;
  std::optional<std::string> required;

  // Throws ShapeError on a present value of the wrong type.
  static UpdateState from(const base::Json& map);
  base::Json toJson() const;
};

}  // namespace core
