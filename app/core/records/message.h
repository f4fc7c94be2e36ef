#pragma once

// A message of a thread, in the one shape every backend answers "messages" with.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/records/attachment.h"
#include "app/core/records/read_rules.h"

namespace core {

struct Message {
  std::int64_t id = 0;
  std::string kind;  // "sms", "mms", ... and "pending"/"device" for the thread screen's own rows
  std::string address;
  std::string body;
  Moment date{};
  bool outgoing = false;
  std::string state = "sent";
  std::vector<Attachment> parts;
  bool edited = false;
  std::optional<std::string> original;
  bool encrypted = false;
  std::optional<std::string> notice;
  std::optional<std::string> why;
  std::optional<std::string> missing;
  std::optional<std::string> via;
  bool read = true;
  std::vector<std::string> reactions;

  // Reads the map by the wire rules; throws ShapeError (no record) on a missing "id", "kind" or "date" or a
  // value of the wrong type.
  static Message from(const Json& map);
  // The same for bytes from outside: none instead of an error.
  static std::optional<Message> fromJson(const Json& map);
  Json toJson() const;

  // kind ":" id, the message's identity across reloads.
  std::string key() const;

  bool operator==(const Message&) const = default;
};

// The last send or download of a picture message.
struct MmsAttempt {
  Moment at{};
  bool ok = false;
  std::string detail;

  static MmsAttempt from(const Json& map);
  Json toJson() const;
  // "worked: sent (2024-05-01 09:30)", in local time.
  std::string line() const;

  bool operator==(const MmsAttempt&) const = default;
};

}  // namespace core
