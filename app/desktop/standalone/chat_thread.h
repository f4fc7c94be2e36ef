#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace desktop {

// One message or note of a username chat, under the keys of the stored file.
struct ChatRow {
  std::int64_t id = 0;
  std::string body;
  std::int64_t time = 0;
  bool outgoing = false;
  std::string state;
  std::optional<std::string> notice;
  std::optional<std::string> mid;
  std::optional<std::int64_t> kept;

  // A row that other devices may be sent: a real text that left or arrived.
  bool handed() const;
  base::Json toJson() const;
  // Throws core::ShapeError when a required number is missing or a value has the wrong type.
  static ChatRow fromJson(const base::Json& object);
};

// One chat with a friend by username, or the notes-to-self chat.
struct ChatThread {
  std::int64_t id = 0;
  std::string address;
  std::int64_t made = 0;
  bool unread = false;
  std::int64_t readAt = 0;
  bool archived = false;
  bool pinned = false;
  bool muted = false;
  std::optional<std::string> draft;
  std::vector<ChatRow> rows;

  std::int64_t newest() const;
  std::int64_t newestIn() const;
  // Moves the read mark forward to `at`; false when it was already there.
  bool readTo(std::int64_t at);

  base::Json toJson() const;
  static ChatThread fromJson(const base::Json& object, std::int64_t now);
};

}  // namespace desktop
