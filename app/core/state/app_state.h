#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/core/state/notifier.h"
#include "app/core/state/settings_file.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace core {

class Sms;

// The user's settings for the whole app: texts under snake_case keys, read once from the installed
// backend through the facade and written back key by key. Flags are "on"/"off", numbers decimal text,
// lists and maps JSON text. Listeners hear of every change that a screen may show.
class AppState : public Notifier {
 public:
  // Settings read from and written back to `sms`; with a file, this computer keeps its own copy too.
  explicit AppState(Sms& sms, std::shared_ptr<SettingsFile> file = nullptr);
  AppState();

  // Fills the settings from the file and the backend (what fails to load is skipped), then settles the look.
  base::Task<void> load();
  // Replaces the settings with the backend's current ones and tells listeners; on failure changes nothing.
  base::Task<void> reload();
  // Completes once every write-back asked so far has finished.
  base::Task<void> written();

  std::string choice(std::string_view key, std::string_view fallback) const;
  bool flag(std::string_view key, bool fallback = true) const;
  // Stores, writes back and tells listeners, when the value changed.
  void set(std::string_view key, std::string_view value);
  // The same without telling listeners: for counters, caches and queues that no screen shows.
  void keep(std::string_view key, std::string_view value);
  void setFlag(std::string_view key, bool on) { set(key, on ? "on" : "off"); }
  // Every setting whose key begins with the prefix, in stored order.
  SettingsMap withPrefix(std::string_view prefix) const;
  const SettingsMap& values() const { return values_; }

  bool effects() const { return flag("effects"); }
  void setEffects(bool on) { setFlag("effects", on); }
  bool readReports() const { return flag("read_reports"); }
  void setReadReports(bool on) { setFlag("read_reports", on); }
  bool enterSends() const;
  bool foldReactions() const { return flag("fold_reactions"); }
  bool bigEmoji() const { return flag("big_emoji"); }
  std::string emoji() const { return choice("emoji", "system"); }
  void setEmoji(std::string_view set) { this->set("emoji", set); }
  std::string bubble() const { return choice("bubble", "white"); }
  void setBubble(std::string_view colour) { set("bubble", colour); }
  std::string font() const { return choice("font", "default"); }
  void setFont(std::string_view font) { set("font", font); }
  std::string theme() const { return choice("theme", "system"); }
  void setTheme(std::string_view theme) { set("theme", theme); }
  std::string textSize() const { return choice("text_size", "default"); }

  // Text size in percent, in steps of 5 from 80 to 150.
  int textPercent() const;
  static int textStep(double percent);
  void setTextPercent(double percent);
  // Switches the look; a look other than the default takes over the bubble colour, and coming back to
  // the default gives the user's own colour back.
  void setLook(std::string_view look);

  // The settings of the nearest AppScope above; a screen outside any scope is a programming error.
  static AppState& of(engine::ui::BuildContext& context);
  static AppState* maybeOf(engine::ui::BuildContext& context);

 private:
  bool store(std::string_view key, std::string_view value);

  Sms& sms_;
  std::shared_ptr<SettingsFile> file_;
  SettingsMap values_;
};

}  // namespace core
