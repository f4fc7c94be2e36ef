#pragma once

// The pairing and computer records the phone answers the desktop calls with, and media previews.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/records/read_rules.h"
#include "base/bytes.h"

namespace core {

struct PairingState {
  std::string phase = "none";
  std::string name;
  std::string mode = "both";
  std::string offered = "both";
  std::string relay;
  std::optional<std::string> code;
  bool mine = false;
  bool theirs = false;
  std::optional<std::string> error;

  static PairingState from(const Json& map);
};

// A computer the phone serves.
struct Computer {
  std::string id;
  std::string name = "A computer";
  std::string mode = "both";
  std::string relay;
  std::optional<Moment> since;  // none when missing or 0
  std::optional<Moment> seen;
  std::optional<std::string> via;

  static Computer from(const Json& map);
};

// A still of a video part with its sizes; the empty preview has no picture and no duration.
struct VideoPreview {
  std::optional<base::Bytes> picture;
  std::int64_t millis = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t videoWidth = 0;
  std::int64_t videoHeight = 0;
  std::int64_t bytes = 0;

  // None gives the empty preview; throws ShapeError on a present value of another type.
  static VideoPreview from(const Json& answer);
  bool empty() const { return !picture && millis == 0; }
};

}  // namespace core
