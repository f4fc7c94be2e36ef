#include "app/core/shell/quick_switch.h"

#include <charconv>

namespace core {

std::vector<vendrel::CommandDescriptor> switchCommands(const std::vector<SwitchConversation>& conversations,
                                                       const std::set<std::string>& present) {
  std::vector<vendrel::CommandDescriptor> entries;
  size_t count = std::min<size_t>(conversations.size(), 400);
  entries.reserve(count + 8);
  for (size_t i = 0; i < count; ++i) {
    const SwitchConversation& c = conversations[i];
    vendrel::CommandDescriptor entry;
    entry.id = "c:" + std::to_string(c.thread);
    entry.title = c.name.empty() ? c.peopleTitle : c.name;
    entry.group = "Conversations";
    std::string words;
    for (const std::string& address : c.addresses)
      words += (words.empty() ? "" : " ") + address;
    if (!words.empty()) entry.keywords = words;
    if (c.unread) entry.hint = "Unread";
    entries.push_back(std::move(entry));
  }
  struct Place {
    const char* id;
    const char* label;
    KeyCommand command;
  };
  static const Place places[] = {
      {"new", "Start something new", KeyCommand::newChat},
      {"messages", "Messages", KeyCommand::messages},
      {"contacts", "Contacts", KeyCommand::contacts},
      {"archive", "Archive", KeyCommand::archive},
      {"voice", "Spaces", KeyCommand::voice},
      {"settings", "Settings", KeyCommand::settings},
      {"plugins", "Plugins", KeyCommand::plugins},
      {"shortcuts", "Keyboard shortcuts", KeyCommand::shortcuts},
  };
  for (const Place& place : places) {
    if (std::string(place.id) != "messages" && !present.count(place.id)) continue;
    vendrel::CommandDescriptor entry;
    entry.id = std::string("go:") + place.id;
    entry.title = place.label;
    entry.group = "Go to";
    if (std::optional<KeyBinding> binding = Keys::instance().of(place.command))
      entry.shortcut = binding->label();
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<SwitchTarget> readSwitch(const std::string& id) {
  if (id.rfind("c:", 0) == 0) {
    std::int64_t thread = 0;
    const char* first = id.data() + 2;
    const char* last = id.data() + id.size();
    auto [end, error] = std::from_chars(first, last, thread);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return SwitchTarget{thread, {}};
  }
  if (id.size() < 3) return std::nullopt;
  return SwitchTarget{std::nullopt, id.substr(3)};
}

}  // namespace core
