#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records/conversation.h"
#include "app/desktop/notices/notifier.h"
#include "app/desktop/notices/shell_door.h"
#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"

namespace desktop {

// The desktop's sink for chat notices: turns new messages into a notice (key, title, body), removes the
// notices of read conversations, sounds the incoming-message alert at most once every 2 seconds, and opens
// the conversation of a pressed notice.
class DeskNotices {
 public:
  struct Hooks {
    // None: nothing is shown, and the alert is all a notice is.
    Notifier* notifier = nullptr;
    // Whether message text may appear in notices (the preview setting, the app lock).
    std::function<bool()> previewAllowed;
    std::function<void()> alert;
    // Message markup as plain text; the text as it is when not given.
    std::function<std::string(std::string_view)> plain;
    // The main window once it exists; none before.
    std::function<ShellDoor*()> shell;
    // The people of a thread; the facade's by default.
    std::function<base::Task<std::vector<core::Person>>(std::int64_t)> people;
  };

  explicit DeskNotices(Hooks hooks, base::Clock& clock = base::Clock::current());

  // The published notices the backends report to; none until the start-up has made them.
  static std::shared_ptr<DeskNotices> current();
  static void use(std::shared_ptr<DeskNotices> notices);
  // The published hooks: they do nothing while no notices are published.
  static void reportFriend(const base::Json& event);
  static void reportRead(std::int64_t thread);

  static std::string keyOf(std::int64_t thread);
  static std::optional<std::int64_t> threadOf(std::string_view key);

  // A friend's message: {"thread", "who", and "lines" of {"body"} or one "body"}.
  void friendMessage(const base::Json& event);
  // A conversation that became unread; its reporter sounds the alert itself.
  void text(const core::Conversation& conversation);
  void read(std::int64_t thread);
  void pressed(const std::string& key);
  base::Task<void> openInShell(std::int64_t thread);

  std::string bodyOf(const std::vector<std::string>& lines) const;

  static constexpr int kShellWaits = 150;
  static constexpr base::Millis kShellWaitStep{200};

 private:
  void post(const std::string& key, const std::string& title, const std::string& body);

  Hooks hooks_;
  base::Clock& clock_;
  std::optional<base::Millis> lastAlert_;
  base::Lifetime lifetime_;
};

}  // namespace desktop
