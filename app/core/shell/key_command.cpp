#include "app/core/shell/key_command.h"

#include <algorithm>

namespace core {
namespace {

namespace ui = engine::ui;

constexpr std::uint32_t kBackquote = 0x60, kComma = 0x2c, kSlash = 0x2f, kBackslash = 0x5c,
                        kBracketLeft = 0x5b, kBracketRight = 0x5d;

KeyBinding ctrl(std::uint32_t key, bool shift = false) {
  return {key, true, false, shift};
}

std::uint32_t lowered(std::uint32_t key) {
  return key >= 'A' && key <= 'Z' ? key + ('a' - 'A') : key;
}

}  // namespace

bool KeyBinding::matches(const ui::KeyEvent& event) const {
  bool eventCtrl = (event.modifiers & (ui::kControl | ui::kMeta)) != 0;
  bool eventAlt = (event.modifiers & ui::kAlt) != 0;
  bool eventShift = (event.modifiers & ui::kShift) != 0;
  return lowered(event.key) == key && eventCtrl == ctrl && eventAlt == alt && eventShift == shift;
}

std::string KeyBinding::label() const {
  std::string text;
  if (ctrl) text += "Ctrl+";
  if (alt) text += "Alt+";
  if (shift) text += "Shift+";
  switch (key) {
    case ui::keys::up:
      return text + "Up";
    case ui::keys::down:
      return text + "Down";
    case ui::keys::left:
      return text + "Left";
    case ui::keys::right:
      return text + "Right";
    case ui::keys::enter:
      return text + "Enter";
    case ui::keys::escape:
      return text + "Escape";
    case ui::keys::tab:
      return text + "Tab";
    case ui::keys::space:
      return text + "Space";
    default:
      break;
  }
  if (key >= 'a' && key <= 'z') return text + static_cast<char>(key - ('a' - 'A'));
  if (key > 0x20 && key < 0x7f) return text + static_cast<char>(key);
  return text + "?";
}

const std::vector<KeyCommandInfo>& keyCommands() {
  using K = KeyCommand;
  static const std::vector<KeyCommandInfo> table = {
      {K::pushToTalk,
       "Push to talk",
       "Hold to talk in a call while push to talk is on",
       "Calls",
       {kBackquote}},
      {K::toggleMute, "Mute or unmute", "In a call", "Calls", ctrl('m', true)},
      {K::toggleDeafen, "Deafen or undeafen", "In a call", "Calls", ctrl('d', true)},
      {K::leaveCall, "Leave the call", "In a call", "Calls", ctrl('e', true)},
      {K::miniWindow, "Mini window", "The call in a small window above every other, and back", "Calls",
       ctrl('o', true)},
      {K::newChat, "Start something new", "A chat, a group, a space or a circle", "Go to", ctrl('n')},
      {K::search, "Search", "The conversations' search", "Go to", ctrl('f')},
      {K::messages, "Messages", "The list of conversations", "Go to", ctrl('1')},
      {K::contacts, "Contacts", "", "Go to", ctrl('2')},
      {K::archive, "Archive", "", "Go to", ctrl('3')},
      {K::voice, "Spaces", "Spaces and the call you are in", "Go to", ctrl('4')},
      {K::settings, "Settings", "", "Go to", ctrl(kComma)},
      {K::plugins, "Plugins", "In Settings", "Go to", ctrl('5')},
      {K::closePage, "Close the page", "The conversation or page open beside the list", "Go to", ctrl('w')},
      {K::toggleSidebar, "Show or hide the list", "Beside a conversation, on a wide window", "Go to",
       ctrl(kBackslash)},
      {K::shortcuts, "Keyboard shortcuts", "This list", "Go to", ctrl(kSlash)},
      {K::back, "Back", "To where you were before", "Go to", ctrl(kBracketLeft)},
      {K::forward, "Forward", "To where you came back from", "Go to", ctrl(kBracketRight)},
      {K::quickSwitch, "Jump to a conversation", "Type a name to go straight there", "Conversations",
       ctrl('k')},
      {K::nextChat,
       "Next conversation",
       "The one below in the list",
       "Conversations",
       {ui::keys::down, false, true, false}},
      {K::previousChat,
       "Previous conversation",
       "The one above in the list",
       "Conversations",
       {ui::keys::up, false, true, false}},
      {K::markRead, "Mark all as read", "Every conversation in the tab shown", "Conversations",
       ctrl('r', true)},
      {K::bold, "Bold", "The words chosen, or what you type next", "Writing", ctrl('b')},
      {K::italic, "Italic", "The words chosen, or what you type next", "Writing", ctrl('i')},
      {K::code, "Code", "The words chosen, or what you type next", "Writing", ctrl('e')},
      {K::strike, "Strikethrough", "The words chosen, or what you type next", "Writing", ctrl('x', true)},
      {K::spoiler, "Spoiler", "Hidden until pressed: the words chosen, or what you type next", "Writing",
       ctrl('p', true)},
      {K::quote, "Quote", "The lines chosen, or the line the cursor is on", "Writing", ctrl('b', true)},
  };
  return table;
}

const KeyCommandInfo& infoOf(KeyCommand command) {
  return keyCommands()[static_cast<size_t>(command)];
}

KeyBinding bindingOf(KeyCommand command, const KeyBindings& own) {
  auto found = own.find(command);
  return found != own.end() ? found->second : infoOf(command).binding;
}

std::optional<KeyCommand> commandFor(const ui::KeyEvent& event, bool typing, const KeyBindings& own) {
  for (const KeyCommandInfo& info : keyCommands()) {
    if (info.command == KeyCommand::miniWindow) continue;
    KeyBinding binding = bindingOf(info.command, own);
    if (typing && !binding.ctrl && !binding.alt) continue;
    if (binding.matches(event)) return info.command;
  }
  return std::nullopt;
}

int stepTo(int count, int current, int step) {
  if (current < 0) return step < 1 ? count - 1 : 0;
  return std::clamp(current + step, 0, count - 1);
}

}  // namespace core
