#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "app/doviridaz/message/choice_store.h"
#include "base/clock.h"

namespace doviridaz {

// Snoozed chats (out of the list until their time) and snoozed messages (back as reminders at the top of
// their chat), kept in the setting "snoozed" and woken by a 30-second round while anything is snoozed.
class Snoozed : public core::Notifier {
 public:
  struct Entry {
    std::string title;
    std::int64_t until = 0;  // ms since the epoch
    std::string words;       // messages only

    bool operator==(const Entry&) const = default;
  };
  struct Reminder {
    std::int64_t at = 0;
    std::string id;
    std::string words;

    bool operator==(const Reminder&) const = default;
  };

  explicit Snoozed(base::Clock& clock = base::Clock::current());
  static Snoozed& instance();

  static std::string text(std::int64_t conversationId);
  static std::string space(std::string_view hubRoom);
  static std::string message(std::string_view chat, std::string_view id);
  static std::string chatOf(std::string_view key);

  // Called when a chat or message wakes; nothing by default. Install before start.
  std::function<void(const std::string& key, const std::string& title)> woke;
  std::function<void(const std::string& chat, const std::string& id, const std::string& title,
                     const std::string& words)>
      wokeMessage;

  // Loads the store and wakes what is due; a second start does nothing.
  void start(ChoiceStore& settings);
  // Undoes start: stops the wake-ups and lets go of the settings and what was read from them; a start
  // again reads its own.
  void stop();
  void wakeDue();

  void snooze(const std::string& key, std::int64_t atMs, const std::string& title);
  void unsnooze(const std::string& key);
  bool hides(const std::string& key) const { return chats_.contains(key); }
  std::optional<std::int64_t> until(const std::string& key) const;
  int count() const { return static_cast<int>(chats_.size()); }
  bool woken(const std::string& key) const { return wokenKeys_.contains(key); }
  void opened(const std::string& key);

  void snoozeMessage(const std::string& chat, const std::string& id, std::int64_t atMs,
                     const std::string& title, const std::string& words);
  void unsnoozeMessage(const std::string& chat, const std::string& id);
  std::optional<std::int64_t> messageUntil(const std::string& chat, const std::string& id) const;
  std::vector<Reminder> remindersIn(const std::string& chat) const;
  void dismiss(const std::string& chat, const std::string& id);

  // A request to bring one message (by its key) into view when its chat opens.
  void requestShow(const std::string& messageKey) { show_ = messageKey; }
  std::optional<std::string> takeShow(const std::string& chat);

  // The stored form, for tests and the settings.
  std::string storedForm() const;

 private:
  void read(std::string_view stored);
  void save();
  void watch();

  base::Clock* clock_;
  ChoiceStore* settings_ = nullptr;
  std::map<std::string, Entry> chats_;
  std::set<std::string> wokenKeys_;
  std::map<std::string, Entry> messages_;
  std::map<std::string, Entry> reminders_;
  std::optional<std::string> show_;
  base::Timer timer_;
};

}  // namespace doviridaz
