#pragma once

#include "base/linked_map.h"

namespace relay {

// The hub's tables keep their keys in arrival order; capped ones drop from the front.
using base::LinkedMap;

}  // namespace relay
