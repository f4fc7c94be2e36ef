#pragma once

// One row of the conversation list: a thread with its people, its latest text and its flags.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records/person.h"
#include "app/core/records/read_rules.h"

namespace core {

struct Conversation {
  std::int64_t id = 0;
  Moment date{};
  std::vector<Person> people;
  std::string snippet;  // as shown: a quoted reply shows only the answer
  bool unread = false;
  bool error = false;
  bool archived = false;
  bool pinned = false;
  bool muted = false;
  std::optional<std::string> heard;
  bool blocked = false;
  std::optional<std::string> draft;
  bool encrypted = false;
  std::optional<std::string> name;
  std::optional<std::string> group;

  // Throws ShapeError (no record) on a missing "id" or "date" or a value of the wrong type.
  static Conversation from(const Json& map);
  static std::optional<Conversation> fromJson(const Json& map);
  Json toJson() const;

  struct Flags {
    std::optional<bool> archived = std::nullopt;
    std::optional<bool> pinned = std::nullopt;
    std::optional<bool> unread = std::nullopt;
  };
  Conversation copyWith(const Flags& flags) const;

  // The thread's own name when it has one (even empty), else peopleTitle.
  std::string title() const;
  static std::string peopleTitle(const std::vector<Person>& people);

  bool operator==(const Conversation&) const = default;
};

// A snippet "> quote\nanswer" shows as the answer, when both are not blank; any other shows unchanged.
std::string replyShown(std::string_view snippet);

}  // namespace core
