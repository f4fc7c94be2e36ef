#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "base/json.h"
#include "engine/ui/events.h"

namespace engine::ui {
class FocusNode;
}

namespace core {

class AppState;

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

struct KeyCommandInfo {
  KeyCommand command;
  const char* name;  // the member name, as stored
  const char* title;
  const char* hint;
  const char* group;
};
const std::array<KeyCommandInfo, kKeyCommandCount>& keyCommands();
const KeyCommandInfo& infoOf(KeyCommand command);

// A key with the modifiers that must be held. Keys are the logical key ids of the stored form: the
// unshifted character's code point for printable keys, 0x100000000 and up for special keys.
struct KeyBinding {
  std::uint64_t key = 0;
  bool primary = false;
  bool shift = false;
  bool alt = false;
  bool control = false;  // read and kept, never recorded nor matched

  bool operator==(const KeyBinding&) const = default;
  std::string label() const;
  base::Json toJson() const;
  static std::optional<KeyBinding> fromJson(const base::Json& value);
  bool matches(const engine::ui::KeyEvent& event) const;
  // None for a modifier alone.
  static std::optional<KeyBinding> pressed(const engine::ui::KeyEvent& event);

  static constexpr std::uint64_t kEnter = 0x10000000D, kEscape = 0x10000001B, kArrowDown = 0x100000301,
                                 kArrowUp = 0x100000304, kNumpadEnter = 0x20000020D;
  static std::string keyName(std::uint64_t key);
  static bool knownKey(std::uint64_t key);
  // The logical key of a key event of the window, or none for a key this table does not know.
  static std::optional<std::uint64_t> logicalKey(std::uint32_t keysym);
};

// The app's keyboard commands: each has a default binding, the user may move or remove one, and the
// choices live in the settings under "keys".
class Keys : public Notifier {
 public:
  static Keys& instance();
  void start(AppState& state);
  // Undoes start: lets go of the settings and goes back to the default bindings until a start again.
  void stop();

  std::optional<KeyBinding> of(KeyCommand command) const;
  bool changed(KeyCommand command) const;
  void set(KeyCommand command, std::optional<KeyBinding> binding);
  void reset(KeyCommand command);
  void resetAll();
  std::optional<KeyCommand> usedBy(const KeyBinding& binding, KeyCommand except) const;
  static std::optional<std::string> reservedFor(const KeyBinding& binding);
  std::optional<KeyCommand> commandFor(const engine::ui::KeyEvent& event, bool typing) const;
  static int stepTo(int length, int current, int step);
  bool pushToTalk() const;
  void setPushToTalk(bool on);
  static std::optional<KeyBinding> defaultOf(KeyCommand command);
  // The markup a formatting command wraps the selection in; none for quote and for other commands.
  static std::optional<std::string> markupOf(KeyCommand command);

  // The conversation list's search field, focused by the search command.
  static engine::ui::FocusNode& searchFocus();

 private:
  void save();
  AppState* state_ = nullptr;
  std::vector<std::pair<KeyCommand, std::optional<KeyBinding>>> custom_;  // in the order of first choice
  const std::optional<KeyBinding>* customOf(KeyCommand command) const;
};

}  // namespace core
