#pragma once

#include <string>
#include <vector>

#include "app/people/ui/group_drawer/group_network.h"

namespace people {

struct TimerChoice {
  int seconds;
  const char* label;
};
// The disappearing-message timers a group offers, in order.
const std::vector<TimerChoice>& timerChoices();
// The label of a timer value; other values in seconds.
std::string timerWords(int seconds);
std::string timerToast(int seconds);

// A failure's words without a leading "Bad state: ", "Exception: " or "StateError: ".
std::string failureWords(const std::string& text);

// "1 person", "3 people".
std::string membersTitle(std::size_t count);

// The detail line of a person row: role, the section's note and the secondary text, or "Member".
std::string personDetail(const GroupPerson& person, const std::string& note);

// Owners and admins first, then the others, each in the given order.
std::vector<GroupPerson> leadersFirst(const std::vector<GroupPerson>& people);

// The network's contacts who are neither in the group nor invited.
std::vector<core::InboxContact> addCandidates(const GroupDetails& details,
                                              const std::vector<core::InboxContact>& contacts);

// The change a saved name or description makes; empty when it would change nothing.
GroupChange titleChange(const GroupDetails& details, const std::string& typed);
GroupChange aboutChange(const GroupDetails& details, const std::string& typed);

}  // namespace people
