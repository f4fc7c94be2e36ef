#pragma once

#include "app/desktop/start/standalone_backend.h"

namespace desktop {

// The backend of a computer without a phone as this build makes it: `StandaloneCalls` over its folder,
// with the computer's links, pictures and key calls.
StandaloneMaker standaloneOfThisBuild();

}  // namespace desktop
