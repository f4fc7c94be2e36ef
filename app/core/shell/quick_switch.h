#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/shell/keys.h"
#include "vendrel/src/logic/command_ranking.h"

namespace core {

// A conversation as the quick switcher offers it.
struct SwitchConversation {
  std::int64_t thread = 0;
  std::string name;  // empty: the title made from the people
  std::string peopleTitle;
  std::vector<std::string> addresses;
  bool unread = false;
};

// The switcher's entries: at most the first 400 conversations, then the places of "Go to" that exist
// (`present` holds the destination ids that have a screen), each with its shortcut as `Keys` binds it now
// (none for a command whose key the user took away).
std::vector<vendrel::CommandDescriptor> switchCommands(const std::vector<SwitchConversation>& conversations,
                                                       const std::set<std::string>& present);

// What a chosen entry means: a conversation, or a place.
struct SwitchTarget {
  std::optional<std::int64_t> thread;
  std::string place;  // "settings", "shortcuts", "plugins", or a target of go
};
std::optional<SwitchTarget> readSwitch(const std::string& id);

}  // namespace core
