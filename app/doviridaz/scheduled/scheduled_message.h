#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace doviridaz {

// Where a scheduled message goes: kind "text" (addresses joined by ","), "group" (group id), "inbox"
// (network id ":" chat id) or "space" (voice channel id), with a label for people.
struct ScheduleTarget {
  std::string kind;
  std::string target;
  std::string where;
};

// One message waiting for its time.
struct ScheduledMessage {
  std::string id;  // creation time in microseconds "-" a per-run counter
  std::string kind;
  std::string target;
  std::string text;
  std::int64_t at = 0;  // send time, ms since the epoch
  std::string where;
  int tries = 0;  // failed tries
  std::optional<std::string> problem;

  bool operator==(const ScheduledMessage&) const = default;
  ScheduledMessage copyWith(int newTries, std::optional<std::string> newProblem = std::nullopt) const;

  base::OrderedJson toJson() const;
  // None for an element of the wrong shape.
  static std::optional<ScheduledMessage> fromJson(const base::Json& json);
  // The setting "scheduled_messages": entries of the wrong shape are skipped, an unreadable list is empty.
  static std::vector<ScheduledMessage> listFromText(std::string_view text);
  static std::string listToText(const std::vector<ScheduledMessage>& messages);
};

}  // namespace doviridaz
