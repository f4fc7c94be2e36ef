#pragma once

// The keyboard commands live beside the shell, which carries them out; the settings screens edit the
// same table under their own names.
#include "app/core/shell/keys.h"

namespace services {

using core::infoOf;
using core::KeyBinding;
using core::KeyCommand;
using core::KeyCommandInfo;
using core::keyCommands;
using core::Keys;
using core::kKeyCommandCount;

}  // namespace services
