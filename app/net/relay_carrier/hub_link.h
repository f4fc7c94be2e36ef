#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/bytes.h"
#include "base/stream.h"
#include "base/task.h"

namespace net {

// One message on a relay link: a text goes as a text message, bytes as a binary one.
using HubMessage = std::variant<std::string, base::Bytes>;

// The link to one relay: a WebSocket, or an in-process link to a relay hosted in this app. `said` carries
// what the relay sends and ends when the link ends, however it ends.
class HubLink {
 public:
  virtual ~HubLink() = default;
  virtual void say(const HubMessage& message) = 0;
  // Completes when closed; callers ignore its failure.
  virtual base::Task<void> close() = 0;
  virtual base::Stream<HubMessage>& said() = 0;
  // The close code the relay gave, once the link has ended with one.
  virtual std::optional<int> closeCode() const = 0;
  // True for a WebSocket link (only those carry the relay's close code).
  virtual bool isWebSocket() const { return false; }
};

}  // namespace net
