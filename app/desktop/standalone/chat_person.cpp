#include "app/desktop/standalone/chat_person.h"

#include <set>

#include "app/core/state/names.h"
#include "base/text.h"

namespace desktop {

std::string ChatPerson::shown() const {
  return core::bareName(name.empty() ? username : name);
}

std::vector<const ChatPerson*> onePerUsername(const std::vector<ChatPerson>& people) {
  std::vector<const ChatPerson*> kept;
  std::set<std::string> seen;
  for (const ChatPerson& person : people)
    if (seen.insert(base::asciiLower(person.username)).second) kept.push_back(&person);
  return kept;
}

}  // namespace desktop
