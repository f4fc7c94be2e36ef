#include "app/people/ui/group_drawer/group_words.h"

#include <algorithm>

#include "base/text.h"

namespace people {

const std::vector<TimerChoice>& timerChoices() {
  static const std::vector<TimerChoice> choices = {
      {0, "Off"},         {30, "30 seconds"}, {300, "5 minutes"}, {3600, "1 hour"},
      {28800, "8 hours"}, {86400, "1 day"},   {604800, "1 week"}, {2419200, "4 weeks"},
  };
  return choices;
}

std::string timerWords(int seconds) {
  for (const TimerChoice& choice : timerChoices())
    if (choice.seconds == seconds) return choice.label;
  return std::to_string(seconds) + " seconds";
}

std::string timerToast(int seconds) {
  if (seconds == 0) return "Disappearing messages off";
  return "Messages disappear after " + base::asciiLower(timerWords(seconds));
}

std::string failureWords(const std::string& text) {
  for (const char* prefix : {"Bad state: ", "Exception: ", "StateError: "}) {
    const std::string start = prefix;
    if (text.rfind(start, 0) == 0) return text.substr(start.size());
  }
  return text;
}

std::string membersTitle(std::size_t count) {
  return std::to_string(count) + " " + (count == 1 ? "person" : "people");
}

std::string personDetail(const GroupPerson& person, const std::string& note) {
  std::vector<std::string> parts;
  if (person.owner)
    parts.push_back("Owner");
  else if (person.admin)
    parts.push_back("Admin");
  if (!note.empty()) parts.push_back(note);
  if (person.secondary && !person.secondary->empty()) parts.push_back(*person.secondary);
  if (parts.empty()) return "Member";
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : " · ") + part;
  return text;
}

std::vector<GroupPerson> leadersFirst(const std::vector<GroupPerson>& people) {
  std::vector<GroupPerson> ordered = people;
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const GroupPerson& person) { return person.owner || person.admin; });
  return ordered;
}

std::vector<core::InboxContact> addCandidates(const GroupDetails& details,
                                              const std::vector<core::InboxContact>& contacts) {
  std::set<std::string> taken;
  for (const GroupPerson& person : details.people)
    taken.insert(person.id);
  for (const GroupPerson& person : details.invited)
    taken.insert(person.id);
  std::vector<core::InboxContact> candidates;
  for (const core::InboxContact& contact : contacts)
    if (!taken.count(contact.user)) candidates.push_back(contact);
  return candidates;
}

GroupChange titleChange(const GroupDetails& details, const std::string& typed) {
  GroupChange change;
  const std::string title(base::trimmed(typed));
  if (!title.empty() && title != details.title) change.title = title;
  return change;
}

GroupChange aboutChange(const GroupDetails& details, const std::string& typed) {
  GroupChange change;
  const std::string about(base::trimmed(typed));
  if (about != base::trimmed(details.description)) change.description = about;
  return change;
}

}  // namespace people
