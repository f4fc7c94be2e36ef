#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"

namespace desktop {

// The paired phone as the desktop keeps it between runs.
struct PairedPhone {
  std::string id;
  std::string name = "Your phone";
  base::Bytes key;
  std::optional<base::Bytes> link;
  std::string mode = "both";
  std::string relay;
  std::int64_t sinceMs = 0;
  std::optional<std::string> host;
  std::optional<int> port;
};

}  // namespace desktop
