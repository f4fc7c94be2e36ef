#pragma once

// The facade's caches of pending or finished requests. Internal to the facade.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/facade/sms.h"
#include "base/linked_map.h"

namespace core {

struct Sms::Caches {
  base::LinkedMap<std::int64_t, base::Task<std::optional<base::Bytes>>> parts;
};

}  // namespace core
