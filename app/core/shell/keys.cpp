#include "app/core/shell/keys.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/core/state/app_state.h"
#include "engine/ui/focus.h"

namespace core {
namespace {

namespace ui = engine::ui;
using KC = KeyCommand;

constexpr std::uint64_t kSpecial = 0x100000000;

KeyBinding ctrl(std::uint64_t key, bool shift = false) {
  return KeyBinding{key, true, shift, false, false};
}

KeyBinding alt(std::uint64_t key) {
  return KeyBinding{key, false, false, true, false};
}

constexpr const char* kInACall = "In a call";
constexpr const char* kChosenWords = "The words chosen, or what you type next";

// One command: its stored name, what the shortcuts list says of it, its default binding and, for the
// formatting commands, the markup it wraps the selection in.
struct Row {
  KC command;
  const char* name;
  const char* title;
  const char* hint;
  std::optional<KeyBinding> binding;
  const char* markup = nullptr;
};
struct Group {
  const char* name;
  std::vector<Row> rows;
};

const std::vector<Group>& groups() {
  static const std::vector<Group> table = {
      {"Calls",
       {
           {KC::pushToTalk, "pushToTalk", "Push to talk", "Hold to talk in a call while push to talk is on",
            KeyBinding{'`'}},
           {KC::toggleMute, "toggleMute", "Mute or unmute", kInACall, ctrl('m', true)},
           {KC::toggleDeafen, "toggleDeafen", "Deafen or undeafen", kInACall, ctrl('d', true)},
           {KC::leaveCall, "leaveCall", "Leave the call", kInACall, ctrl('e', true)},
           {KC::miniWindow, "miniWindow", "Mini window",
            "The call in a small window above every other, and back", ctrl('o', true)},
       }},
      {"Go to",
       {
           {KC::newChat, "newChat", "Start something new", "A chat, a group, a space or a circle", ctrl('n')},
           {KC::search, "search", "Search", "The conversations' search", ctrl('f')},
           {KC::messages, "messages", "Messages", "The list of conversations", ctrl('1')},
           {KC::contacts, "contacts", "Contacts", "", ctrl('2')},
           {KC::archive, "archive", "Archive", "", ctrl('3')},
           {KC::voice, "voice", "Spaces", "Spaces and the call you are in", ctrl('4')},
           {KC::settings, "settings", "Settings", "", ctrl(',')},
           {KC::plugins, "plugins", "Plugins", "In Settings", ctrl('5')},
           {KC::closePage, "closePage", "Close the page", "The conversation or page open beside the list",
            ctrl('w')},
           {KC::toggleSidebar, "toggleSidebar", "Show or hide the list",
            "Beside a conversation, on a wide window", ctrl('\\')},
           {KC::shortcuts, "shortcuts", "Keyboard shortcuts", "This list", ctrl('/')},
           {KC::back, "back", "Back", "To where you were before", ctrl('[')},
           {KC::forward, "forward", "Forward", "To where you came back from", ctrl(']')},
       }},
      {"Conversations",
       {
           {KC::quickSwitch, "quickSwitch", "Jump to a conversation", "Type a name to go straight there",
            ctrl('k')},
           {KC::nextChat, "nextChat", "Next conversation", "The one below in the list",
            alt(KeyBinding::kArrowDown)},
           {KC::previousChat, "previousChat", "Previous conversation", "The one above in the list",
            alt(KeyBinding::kArrowUp)},
           {KC::markRead, "markRead", "Mark all as read", "Every conversation in the tab shown",
            ctrl('r', true)},
       }},
      {"Writing",
       {
           {KC::bold, "bold", "Bold", kChosenWords, ctrl('b'), "**"},
           {KC::italic, "italic", "Italic", kChosenWords, ctrl('i'), "*"},
           {KC::code, "code", "Code", kChosenWords, ctrl('e'), "`"},
           {KC::strike, "strike", "Strikethrough", kChosenWords, ctrl('x', true), "~~"},
           {KC::spoiler, "spoiler", "Spoiler",
            "Hidden until pressed: the words chosen, or what you type next", ctrl('p', true), "||"},
           {KC::quote, "quote", "Quote", "The lines chosen, or the line the cursor is on", ctrl('b', true)},
       }},
  };
  return table;
}

// The rows laid out by command, as the lookups want them.
struct Commands {
  std::array<KeyCommandInfo, kKeyCommandCount> infos{};
  std::array<const Row*, kKeyCommandCount> rows{};
};
const Commands& commands() {
  static const Commands built = [] {
    Commands c;
    for (const auto& group : groups()) {
      for (const auto& row : group.rows) {
        auto at = static_cast<std::size_t>(row.command);
        c.infos[at] = {row.command, row.name, row.title, row.hint, group.name};
        c.rows[at] = &row;
      }
    }
    return c;
  }();
  return built;
}

// Special keys this desktop knows, with the names labels use.
struct Special {
  std::uint32_t keysym;
  std::uint64_t id;
  std::string name;
};
const std::vector<Special>& specials() {
  static const std::vector<Special> table = [] {
    std::vector<Special> keys = {
        {0xff0d, KeyBinding::kEnter, "Enter"},    {0xff8d, KeyBinding::kNumpadEnter, "Numpad Enter"},
        {0xff1b, KeyBinding::kEscape, "Esc"},     {0xff09, kSpecial + 0x09, "Tab"},
        {0xff08, kSpecial + 0x08, "Backspace"},   {0xffff, kSpecial + 0x7f, "Delete"},
        {0xff54, KeyBinding::kArrowDown, "Down"}, {0xff51, kSpecial + 0x302, "Left"},
        {0xff53, kSpecial + 0x303, "Right"},      {0xff52, KeyBinding::kArrowUp, "Up"},
        {0xff57, kSpecial + 0x305, "End"},        {0xff50, kSpecial + 0x306, "Home"},
        {0xff56, kSpecial + 0x307, "Page Down"},  {0xff55, kSpecial + 0x308, "Page Up"},
    };
    // The function keys run in order in both numberings.
    for (std::uint32_t n = 1; n <= 12; ++n)
      keys.push_back({0xffbd + n, kSpecial + 0x800 + n, "F" + std::to_string(n)});
    return keys;
  }();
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
  return commands().infos;
}

const KeyCommandInfo& infoOf(KeyCommand command) {
  return commands().infos[static_cast<std::size_t>(command)];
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
  return commands().rows[static_cast<std::size_t>(command)]->binding;
}

std::optional<std::string> Keys::markupOf(KeyCommand command) {
  const char* markup = commands().rows[static_cast<std::size_t>(command)]->markup;
  if (!markup) return std::nullopt;
  return markup;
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
    for (const auto& info : keyCommands()) {
      std::string name = info.name;
      if (info.command == KC::plugins && !parsed->contains("plugins")) name = "marketplace";
      auto found = parsed->find(name);
      if (found != parsed->end()) custom_.push_back({info.command, KeyBinding::fromJson(*found)});
    }
  }
  notifyListeners();
}

void Keys::stop() {
  if (!state_) return;
  state_ = nullptr;
  custom_.clear();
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
  for (const auto& info : keyCommands()) {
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
  for (const auto& info : keyCommands()) {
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
