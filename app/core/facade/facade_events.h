#pragma once

// The records the facade builds from the platform's events.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/json.h"

namespace core {

struct VoicePlayback {
  std::int64_t part = -1;
  std::int64_t position = 0;  // milliseconds
  std::int64_t duration = 0;  // milliseconds
  bool playing = false;

  static VoicePlayback from(const base::Json& map);
};

// A request to open the app somewhere: a thread, a new text, or one of the links' destinations.
struct OpenRequest {
  std::optional<std::int64_t> thread;
  std::vector<std::string> addresses;
  std::optional<std::string> body;
  bool desk = false;
  std::optional<std::string> pair;
  std::optional<std::string> inbox;
  std::optional<std::string> circle;
  std::optional<std::string> add;
  std::optional<std::string> relay;

  // Throws ShapeError when a value has another type than stated.
  static OpenRequest from(const base::Json& map);
};

// An app-network packet that came by text.
struct NetSms {
  std::string address;
  base::Bytes bytes;
};

struct ChatAction {
  std::string text;
  std::int64_t thread = 0;
  std::string what;
};

}  // namespace core
