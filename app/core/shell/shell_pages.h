#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/records/person.h"
#include "app/core/shell/quick_switch.h"
#include "engine/ui/component.h"

namespace core {

// The main list as the shell steps and searches through it: the conversation list registers this while
// it shows (not in its archive form).
class ConversationList {
 public:
  virtual ~ConversationList() = default;
  // Every conversation in list order, for the quick switcher.
  virtual std::vector<SwitchConversation> every() const = 0;
  // The thread ids of the tab shown, in order, for stepping.
  virtual std::vector<std::int64_t> order() const = 0;
  virtual void open(std::int64_t thread) = 0;
  virtual void markTabRead() = 0;
};

// The screens that other parts of the app give the shell. Each is empty until its part exists; an empty
// one is a place the shell does not offer (no ring, no switcher entry, no key), never a dead button.
struct ShellPages {
  using Build = std::function<engine::ui::Child(engine::ui::BuildContext&)>;

  // The list side's first page (archive off) and the archive list (archive on).
  std::function<engine::ui::Child(engine::ui::BuildContext&, bool archive, bool selectAll)> conversations;
  std::function<engine::ui::Child(std::int64_t thread, const std::vector<Person>& people,
                                  const std::optional<std::string>& draft)>
      conversation;
  std::function<engine::ui::Child(const std::optional<std::string>& body)> compose;
  Build contacts;
  Build newGroup;
  Build settingsList;
  std::function<engine::ui::Child(const std::string& section, const std::optional<std::string>& seek)>
      settingsSection;
  // The first ordinary settings section, opened beside the list on a wide window.
  std::function<std::optional<std::string>()> firstSettingsSection;
  // The empty content pane of a wide window.
  Build base;
  // Waiting friend requests, for the Contacts ring's badge.
  std::function<int()> requests;

  // The destinations that exist now: "new", "contacts", "archive", "settings", "shortcuts".
  std::set<std::string> present() const;
};

ShellPages& shellPages();

// The main conversation list, while one is registered.
ConversationList*& mainConversationList();

}  // namespace core
