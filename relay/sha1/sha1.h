#pragma once

#include "base/bytes.h"

namespace relay {

// SHA-1, kept only for the WebSocket accept value and time-limited TURN credentials.
base::Bytes sha1(base::ByteView bytes);
base::Bytes hmacSha1(base::ByteView key, base::ByteView message);

}  // namespace relay
