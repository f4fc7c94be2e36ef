#include "app/doviridaz/snoozed/snoozed.h"

#include <algorithm>

#include "base/json.h"

namespace doviridaz {
namespace {

constexpr char kKey[] = "snoozed";
constexpr base::Millis kRound{30000};

// A stored text field: missing gives "", another kind its text form.
std::string textOf(const base::Json& object, const char* key) {
  if (!object.contains(key)) {
    return "";
  }
  const auto& value = object[key];
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::map<std::string, Snoozed::Entry> entriesOf(const base::Json& stored, const char* key, bool withWords) {
  std::map<std::string, Snoozed::Entry> entries;
  if (!stored.contains(key) || !stored[key].is_object()) {
    return entries;
  }
  for (const auto& [name, value] : stored[key].items()) {
    if (!value.is_object() || !value.contains("at") || !value["at"].is_number_integer()) {
      continue;
    }
    entries[name] = Snoozed::Entry{textOf(value, "t"), value["at"].get<std::int64_t>(),
                                   withWords ? textOf(value, "x") : ""};
  }
  return entries;
}

base::OrderedJson entriesJson(const std::map<std::string, Snoozed::Entry>& entries, bool withWords) {
  auto object = base::OrderedJson::object();
  for (const auto& [key, entry] : entries) {
    base::OrderedJson value = base::OrderedJson::object();
    value["at"] = entry.until;
    value["t"] = entry.title;
    if (withWords) {
      value["x"] = entry.words;
    }
    object[key] = value;
  }
  return object;
}

}  // namespace

Snoozed::Snoozed(base::Clock& clock) : clock_(&clock) {}

Snoozed& Snoozed::instance() {
  static Snoozed shared;
  return shared;
}

std::string Snoozed::text(std::int64_t conversationId) {
  return "text:" + std::to_string(conversationId);
}
std::string Snoozed::space(std::string_view hubRoom) {
  return "space:" + std::string(hubRoom);
}
std::string Snoozed::message(std::string_view chat, std::string_view id) {
  return std::string(chat) + "#" + std::string(id);
}
std::string Snoozed::chatOf(std::string_view key) {
  return std::string(key.substr(0, key.find('#')));
}

void Snoozed::start(ChoiceStore& settings) {
  if (settings_ != nullptr) {
    return;
  }
  settings_ = &settings;
  read(settings.choice(kKey, "{}"));
  watch();
  wakeDue();
}

void Snoozed::stop() {
  if (settings_ == nullptr) {
    return;
  }
  timer_.cancel();
  settings_ = nullptr;
  chats_.clear();
  messages_.clear();
  reminders_.clear();
  wokenKeys_.clear();
  show_.reset();
  notifyListeners();
}

void Snoozed::read(std::string_view stored) {
  const auto json = base::parseJson(stored);
  if (!json || !json->is_object()) {
    return;
  }
  chats_ = entriesOf(*json, "u", false);
  messages_ = entriesOf(*json, "m", true);
  reminders_ = entriesOf(*json, "r", true);
  if (json->contains("w") && (*json)["w"].is_array()) {
    for (const auto& key : (*json)["w"]) {
      if (key.is_string()) {
        wokenKeys_.insert(key.get<std::string>());
      }
    }
  }
}

std::string Snoozed::storedForm() const {
  base::OrderedJson json = base::OrderedJson::object();
  json["u"] = entriesJson(chats_, false);
  json["w"] = base::OrderedJson(std::vector<std::string>(wokenKeys_.begin(), wokenKeys_.end()));
  if (!messages_.empty()) {
    json["m"] = entriesJson(messages_, true);
  }
  if (!reminders_.empty()) {
    json["r"] = entriesJson(reminders_, true);
  }
  return base::compact(json);
}

void Snoozed::save() {
  if (settings_ != nullptr) {
    settings_->set(kKey, storedForm());
  }
  watch();
  notifyListeners();
}

void Snoozed::watch() {
  if (settings_ == nullptr || (chats_.empty() && messages_.empty())) {
    timer_.cancel();
    return;
  }
  if (!timer_.isActive()) {
    timer_ = base::Timer::periodic(
        kRound, [this] { wakeDue(); }, *clock_);
  }
}

void Snoozed::wakeDue() {
  const std::int64_t now = clock_->epochMs();
  std::vector<std::pair<std::string, Entry>> dueChats;
  std::vector<std::pair<std::string, Entry>> dueMessages;
  for (const auto& item : chats_) {
    if (item.second.until <= now) {
      dueChats.push_back(item);
    }
  }
  for (const auto& item : messages_) {
    if (item.second.until <= now) {
      dueMessages.push_back(item);
    }
  }
  if (dueChats.empty() && dueMessages.empty()) {
    return;
  }
  for (const auto& [key, entry] : dueChats) {
    chats_.erase(key);
    wokenKeys_.insert(key);
    if (woke) {
      woke(key, entry.title);
    }
  }
  for (const auto& [key, entry] : dueMessages) {
    messages_.erase(key);
    reminders_[key] = Entry{entry.title, now, entry.words};
    const auto chat = chatOf(key);
    wokenKeys_.insert(chat);
    if (wokeMessage) {
      wokeMessage(chat, key.size() > chat.size() ? key.substr(chat.size() + 1) : "", entry.title,
                  entry.words);
    }
  }
  save();
}

void Snoozed::snooze(const std::string& key, std::int64_t atMs, const std::string& title) {
  chats_[key] = Entry{title, atMs, ""};
  wokenKeys_.erase(key);
  save();
}

void Snoozed::unsnooze(const std::string& key) {
  if (chats_.erase(key) > 0) {
    save();
  }
}

std::optional<std::int64_t> Snoozed::until(const std::string& key) const {
  const auto found = chats_.find(key);
  return found == chats_.end() ? std::nullopt : std::optional(found->second.until);
}

void Snoozed::opened(const std::string& key) {
  if (wokenKeys_.erase(key) > 0) {
    save();
  }
}

void Snoozed::snoozeMessage(const std::string& chat, const std::string& id, std::int64_t atMs,
                            const std::string& title, const std::string& words) {
  const auto key = message(chat, id);
  messages_[key] = Entry{title, atMs, words};
  reminders_.erase(key);
  save();
}

void Snoozed::unsnoozeMessage(const std::string& chat, const std::string& id) {
  if (messages_.erase(message(chat, id)) > 0) {
    save();
  }
}

std::optional<std::int64_t> Snoozed::messageUntil(const std::string& chat, const std::string& id) const {
  const auto found = messages_.find(message(chat, id));
  return found == messages_.end() ? std::nullopt : std::optional(found->second.until);
}

std::vector<Snoozed::Reminder> Snoozed::remindersIn(const std::string& chat) const {
  const auto prefix = chat + "#";
  std::vector<Reminder> found;
  for (const auto& [key, entry] : reminders_) {
    if (key.starts_with(prefix)) {
      found.push_back(Reminder{entry.until, key.substr(prefix.size()), entry.words});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  return found;
}

void Snoozed::dismiss(const std::string& chat, const std::string& id) {
  if (reminders_.erase(message(chat, id)) > 0) {
    save();
  }
}

std::optional<std::string> Snoozed::takeShow(const std::string& chat) {
  if (!show_ || chatOf(*show_) != chat) {
    return std::nullopt;
  }
  auto id = show_->size() > chat.size() ? show_->substr(chat.size() + 1) : std::string();
  show_.reset();
  return id;
}

}  // namespace doviridaz
