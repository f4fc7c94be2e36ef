#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/events.h"

namespace core {

// The app's keyboard commands, in the order they are matched.
enum class KeyCommand {
  pushToTalk,
  toggleMute,
  toggleDeafen,
  leaveCall,
  miniWindow,
  newChat,
  search,
  messages,
  contacts,
  archive,
  voice,
  settings,
  plugins,
  closePage,
  toggleSidebar,
  shortcuts,
  back,
  forward,
  quickSwitch,
  nextChat,
  previousChat,
  markRead,
  bold,
  italic,
  code,
  strike,
  spoiler,
  quote,
};
inline constexpr int kKeyCommandCount = 28;

// A key with its modifiers; Control and Meta count as one ("Ctrl").
struct KeyBinding {
  std::uint32_t key = 0;  // the key symbol, letters in lower case
  bool ctrl = false, alt = false, shift = false;
  bool operator==(const KeyBinding&) const = default;
  bool matches(const engine::ui::KeyEvent& event) const;
  // "Ctrl+Shift+M", "Alt+Down", "`".
  std::string label() const;
};

struct KeyCommandInfo {
  KeyCommand command;
  const char* label;
  const char* description;  // may be empty
  const char* group;
  KeyBinding binding;  // the default
};

const std::vector<KeyCommandInfo>& keyCommands();
const KeyCommandInfo& infoOf(KeyCommand command);

// The user's own bindings replace the defaults command by command.
using KeyBindings = std::map<KeyCommand, KeyBinding>;
KeyBinding bindingOf(KeyCommand command, const KeyBindings& own);

// The first command, in order, whose binding matches a key press. While typing only bindings with
// Control, Alt or Meta count, so plain keys keep going to the text. The mini window is never matched
// here: calls cannot leave the main window on this desktop.
std::optional<KeyCommand> commandFor(const engine::ui::KeyEvent& event, bool typing,
                                     const KeyBindings& own = {});

// The list position after a step: from none, a backward step goes to the last and any other to the first.
int stepTo(int count, int current, int step);

}  // namespace core
