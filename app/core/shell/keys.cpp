#include "app/core/shell/keys.h"

#include <algorithm>
#include <cctype>

#include "app/core/state/app_state.h"
#include "engine/ui/focus.h"

namespace core {
namespace {

namespace ui = engine::ui;
using KC = KeyCommand;

constexpr std::uint64_t kSpecial = 0x100000000;

const std::array<KeyCommandInfo, kKeyCommandCount> kCommands = {{
    {KC::pushToTalk, "pushToTalk", "Push to talk", "Hold to talk in a call while push to talk is on",
     "Calls"},
    {KC::toggleMute, "toggleMute", "Mute or unmute", "In a call", "Calls"},
    {KC::toggleDeafen, "toggleDeafen", "Deafen or undeafen", "In a call", "Calls"},
    {KC::leaveCall, "leaveCall", "Leave the call", "In a call", "Calls"},
    {KC::miniWindow, "miniWindow", "Mini window", "The call in a small window above every other, and back",
     "Calls"},
    {KC::newChat, "newChat", "Start something new", "A chat, a group, a space or a circle", "Go to"},
    {KC::search, "search", "Search", "The conversations' search", "Go to"},
    {KC::messages, "messages", "Messages", "The list of conversations", "Go to"},
    {KC::contacts, "contacts", "Contacts", "", "Go to"},
    {KC::archive, "archive", "Archive", "", "Go to"},
    {KC::voice, "voice", "Spaces", "Spaces and the call you are in", "Go to"},
    {KC::settings, "settings", "Settings", "", "Go to"},
    {KC::plugins, "plugins", "Plugins", "In Settings", "Go to"},
    {KC::closePage, "closePage", "Close the page", "The conversation or page open beside the list", "Go to"},
    {KC::toggleSidebar, "toggleSidebar", "Show or hide the list", "Beside a conversation, on a wide window",
     "Go to"},
    {KC::shortcuts, "shortcuts", "Keyboard shortcuts", "This list", "Go to"},
    {KC::back, "back", "Back", "To where you were before", "Go to"},
    {KC::forward, "forward", "Forward", "To where you came back from", "Go to"},
    {KC::quickSwitch, "quickSwitch", "Jump to a conversation", "Type a name to go straight there",
     "Conversations"},
    {KC::nextChat, "nextChat", "Next conversation", "The one below in the list", "Conversations"},
    {KC::previousChat, "previousChat", "Previous conversation", "The one above in the list", "Conversations"},
    {KC::markRead, "markRead", "Mark all as read", "Every conversation in the tab shown", "Conversations"},
    {KC::bold, "bold", "Bold", "The words chosen, or what you type next", "Writing"},
    {KC::italic, "italic", "Italic", "The words chosen, or what you type next", "Writing"},
    {KC::code, "code", "Code", "The words chosen, or what you type next", "Writing"},
    {KC::strike, "strike", "Strikethrough", "The words chosen, or what you type next", "Writing"},
    {KC::spoiler, "spoiler", "Spoiler", "Hidden until pressed: the words chosen, or what you type next",
     "Writing"},
    {KC::quote, "quote", "Quote", "The lines chosen, or the line the cursor is on", "Writing"},
}};

KeyBinding ctrl(std::uint64_t key, bool shift = false) {
  return KeyBinding{key, true, shift, false, false};
}

// Special keys this desktop knows, with the names labels use.
struct Special {
  std::uint32_t keysym;
  std::uint64_t id;
  const char* name;
};
const std::vector<Special>& specials() {
  static const std::vector<Special> table = {
      {0xff0d, KeyBinding::kEnter, "Enter"},    {0xff8d, KeyBinding::kNumpadEnter, "Numpad Enter"},
      {0xff1b, KeyBinding::kEscape, "Esc"},     {0xff09, kSpecial + 0x09, "Tab"},
      {0xff08, kSpecial + 0x08, "Backspace"},   {0xffff, kSpecial + 0x7f, "Delete"},
      {0xff54, KeyBinding::kArrowDown, "Down"}, {0xff51, kSpecial + 0x302, "Left"},
      {0xff53, kSpecial + 0x303, "Right"},      {0xff52, KeyBinding::kArrowUp, "Up"},
      {0xff57, kSpecial + 0x305, "End"},        {0xff50, kSpecial + 0x306, "Home"},
      {0xff56, kSpecial + 0x307, "Page Down"},  {0xff55, kSpecial + 0x308, "Page Up"},
      {0xffbe, kSpecial + 0x801, "F1"},         {0xffbf, kSpecial + 0x802, "F2"},
      {0xffc0, kSpecial + 0x803, "F3"},         {0xffc1, kSpecial + 0x804, "F4"},
      {0xffc2, kSpecial + 0x805, "F5"},         {0xffc3, kSpecial + 0x806, "F6"},
      {0xffc4, kSpecial + 0x807, "F7"},         {0xffc5, kSpecial + 0x808, "F8"},
      {0xffc6, kSpecial + 0x809, "F9"},         {0xffc7, kSpecial + 0x80a, "F10"},
      {0xffc8, kSpecial + 0x80b, "F11"},        {0xffc9, kSpecial + 0x80c, "F12"},
  };
  return table;
}

bool isModifierKeysym(std::uint32_t keysym) {
  // Shift, Control, Caps Lock, Shift Lock, Meta, Alt, Super and Hyper on either side, and the ISO level
  // shifts some layouts send for Alt Gr.
  return (keysym >= 0xffe1 && keysym <= 0xffee) || keysym == 0xfe03 || keysym == 0x1008ff2b /* Fn */;
}

bool isEnter(std::uint64_t key) {
  return key == KeyBinding::kEnter || key == KeyBinding::kNumpadEnter;
}

}  // namespace

const std::array<KeyCommandInfo, kKeyCommandCount>& keyCommands() {
  return kCommands;
}

const KeyCommandInfo& infoOf(KeyCommand command) {
  return kCommands[static_cast<std::size_t>(command)];
}

std::optional<std::uint64_t> KeyBinding::logicalKey(std::uint32_t keysym) {
  if (keysym >= 0x20 && keysym <= 0x7e) {
    // The unshifted character: letters in lower case.
    return static_cast<std::uint64_t>(std::tolower(static_cast<int>(keysym)));
  }
  for (const auto& special : specials())
    if (special.keysym == keysym) return special.id;
  return std::nullopt;
}

bool KeyBinding::knownKey(std::uint64_t key) {
  if (key >= 0x20 && key <= 0x7e) return !(key >= 'A' && key <= 'Z');
  for (const auto& special : specials())
    if (special.id == key) return true;
  return false;
}

std::string KeyBinding::keyName(std::uint64_t key) {
  if (key == '`') return "`";
  if (key == ' ') return "Space";
  if (key == ',') return ",";
  if (key == '/') return "/";
  if (key == '\\') return "\\";
  for (const auto& special : specials())
    if (special.id == key) return special.name;
  if (key >= 0x21 && key <= 0x7e)
    return std::string(1, static_cast<char>(std::toupper(static_cast<int>(key))));
  return "?";
}

std::string KeyBinding::label() const {
  std::vector<std::string> parts;
  if (primary || control) parts.push_back("Ctrl");
  if (alt) parts.push_back("Alt");
  if (shift) parts.push_back("Shift");
  parts.push_back(keyName(key));
  std::string text;
  for (const auto& part : parts)
    text += (text.empty() ? "" : "+") + part;
  return text;
}

base::Json KeyBinding::toJson() const {
  base::Json json = {{"k", key}};
  if (primary) json["p"] = 1;
  if (shift) json["s"] = 1;
  if (alt) json["a"] = 1;
  if (control) json["c"] = 1;
  return json;
}

std::optional<KeyBinding> KeyBinding::fromJson(const base::Json& value) {
  if (!value.is_object() || !value.contains("k") || !value["k"].is_number_integer()) return std::nullopt;
  const auto key = value["k"].get<std::int64_t>();
  if (key < 0 || !knownKey(static_cast<std::uint64_t>(key))) return std::nullopt;
  auto flag = [&value](const char* name) {
    auto found = value.find(name);
    return found != value.end() && found->is_number() && *found == 1;
  };
  return KeyBinding{static_cast<std::uint64_t>(key), flag("p"), flag("s"), flag("a"), flag("c")};
}

bool KeyBinding::matches(const ui::KeyEvent& event) const {
  auto pressedKey = logicalKey(event.key);
  if (!pressedKey) return false;
  if (*pressedKey != key && !(isEnter(*pressedKey) && isEnter(key))) return false;
  if (event.modifiers & ui::kMeta) return false;
  return ((event.modifiers & ui::kControl) != 0) == primary &&
         ((event.modifiers & ui::kShift) != 0) == shift && ((event.modifiers & ui::kAlt) != 0) == alt;
}

std::optional<KeyBinding> KeyBinding::pressed(const ui::KeyEvent& event) {
  if (isModifierKeysym(event.key)) return std::nullopt;
  auto key = logicalKey(event.key);
  if (!key) return std::nullopt;
  return KeyBinding{*key, (event.modifiers & ui::kControl) != 0, (event.modifiers & ui::kShift) != 0,
                    (event.modifiers & ui::kAlt) != 0, false};
}

std::optional<KeyBinding> Keys::defaultOf(KeyCommand command) {
  switch (command) {
    case KC::pushToTalk:
      return KeyBinding{'`'};
    case KC::toggleMute:
      return ctrl('m', true);
    case KC::toggleDeafen:
      return ctrl('d', true);
    case KC::leaveCall:
      return ctrl('e', true);
    case KC::miniWindow:
      return ctrl('o', true);
    case KC::newChat:
      return ctrl('n');
    case KC::search:
      return ctrl('f');
    case KC::messages:
      return ctrl('1');
    case KC::contacts:
      return ctrl('2');
    case KC::archive:
      return ctrl('3');
    case KC::voice:
      return ctrl('4');
    case KC::settings:
      return ctrl(',');
    case KC::plugins:
      return ctrl('5');
    case KC::closePage:
      return ctrl('w');
    case KC::toggleSidebar:
      return ctrl('\\');
    case KC::shortcuts:
      return ctrl('/');
    case KC::back:
      return ctrl('[');
    case KC::forward:
      return ctrl(']');
    case KC::quickSwitch:
      return ctrl('k');
    case KC::nextChat:
      return KeyBinding{KeyBinding::kArrowDown, false, false, true};
    case KC::previousChat:
      return KeyBinding{KeyBinding::kArrowUp, false, false, true};
    case KC::markRead:
      return ctrl('r', true);
    case KC::bold:
      return ctrl('b');
    case KC::italic:
      return ctrl('i');
    case KC::code:
      return ctrl('e');
    case KC::strike:
      return ctrl('x', true);
    case KC::spoiler:
      return ctrl('p', true);
    case KC::quote:
      return ctrl('b', true);
  }
  return std::nullopt;
}

std::optional<std::string> Keys::markupOf(KeyCommand command) {
  switch (command) {
    case KC::bold:
      return "**";
    case KC::italic:
      return "*";
    case KC::code:
      return "`";
    case KC::strike:
      return "~~";
    case KC::spoiler:
      return "||";
    default:
      return std::nullopt;
  }
}

Keys& Keys::instance() {
  static Keys keys;
  return keys;
}

ui::FocusNode& Keys::searchFocus() {
  static ui::FocusNode node("conversations search");
  return node;
}

const std::optional<KeyBinding>* Keys::customOf(KeyCommand command) const {
  for (const auto& [held, binding] : custom_)
    if (held == command) return &binding;
  return nullptr;
}

void Keys::start(AppState& state) {
  state_ = &state;
  custom_.clear();
  auto parsed = base::parseJson(state.choice("keys", "{}"));
  if (parsed && parsed->is_object()) {
    for (const auto& info : kCommands) {
      std::string name = info.name;
      if (info.command == KC::plugins && !parsed->contains("plugins")) name = "marketplace";
      auto found = parsed->find(name);
      if (found != parsed->end()) custom_.push_back({info.command, KeyBinding::fromJson(*found)});
    }
  }
  notifyListeners();
}

std::optional<KeyBinding> Keys::of(KeyCommand command) const {
  if (const auto* chosen = customOf(command)) return *chosen;
  return defaultOf(command);
}

bool Keys::changed(KeyCommand command) const {
  const auto* chosen = customOf(command);
  return chosen && *chosen != defaultOf(command);
}

std::optional<KeyCommand> Keys::usedBy(const KeyBinding& binding, KeyCommand except) const {
  for (const auto& info : kCommands) {
    if (info.command == except) continue;
    if (of(info.command) == binding) return info.command;
  }
  return std::nullopt;
}

void Keys::set(KeyCommand command, std::optional<KeyBinding> binding) {
  auto put = [this](KeyCommand target, std::optional<KeyBinding> value) {
    for (auto& [held, kept] : custom_) {
      if (held == target) {
        kept = value;
        return;
      }
    }
    custom_.push_back({target, value});
  };
  if (binding) {
    if (auto holder = usedBy(*binding, command)) put(*holder, std::nullopt);
  }
  put(command, binding);
  save();
}

void Keys::reset(KeyCommand command) {
  custom_.erase(std::remove_if(custom_.begin(), custom_.end(),
                               [command](const auto& entry) { return entry.first == command; }),
                custom_.end());
  if (auto fallback = defaultOf(command)) {
    if (auto holder = usedBy(*fallback, command)) {
      bool placed = false;
      for (auto& [held, kept] : custom_) {
        if (held == *holder) {
          kept = std::nullopt;
          placed = true;
        }
      }
      if (!placed) custom_.push_back({*holder, std::nullopt});
    }
  }
  save();
}

void Keys::resetAll() {
  custom_.clear();
  save();
}

void Keys::save() {
  if (state_) {
    base::Json stored = base::Json::object();
    for (const auto& [command, binding] : custom_)
      stored[infoOf(command).name] = binding ? binding->toJson() : base::Json(nullptr);
    state_->set("keys", base::compact(stored));
  }
  notifyListeners();
}

std::optional<std::string> Keys::reservedFor(const KeyBinding& binding) {
  if (!binding.primary || binding.alt || binding.control) return std::nullopt;
  if (binding.shift) return binding.key == 'z' ? std::optional<std::string>("Redo") : std::nullopt;
  switch (binding.key) {
    case 'c':
      return "Copy";
    case 'v':
      return "Paste";
    case 'x':
      return "Cut";
    case 'a':
      return "Select all";
    case 'z':
      return "Undo";
    case 'q':
      return "Quit";
    case 'y':
      return "Redo";
    default:
      return std::nullopt;
  }
}

std::optional<KeyCommand> Keys::commandFor(const ui::KeyEvent& event, bool typing) const {
  for (const auto& info : kCommands) {
    if (info.command == KC::miniWindow) continue;
    auto binding = of(info.command);
    if (!binding || !binding->matches(event)) continue;
    if (!typing || binding->primary || binding->alt || binding->control) return info.command;
  }
  return std::nullopt;
}

int Keys::stepTo(int length, int current, int step) {
  if (current < 0) return step > 0 ? 0 : length - 1;
  return std::clamp(current + step, 0, std::max(0, length - 1));
}

bool Keys::pushToTalk() const {
  return state_ && state_->flag("push_to_talk", false);
}

void Keys::setPushToTalk(bool on) {
  if (state_) state_->setFlag("push_to_talk", on);
  notifyListeners();
}

}  // namespace core
