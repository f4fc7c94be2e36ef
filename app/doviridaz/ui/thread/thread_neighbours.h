#pragma once

// What the thread screen asks of services that live elsewhere: the groups and friends services, the
// friends' device and move notes, plugins, usage records and the report sheet. The base answers as when
// those services are missing (no group, nobody a friend, nothing carried, no notes, no plugin entries,
// no reviewers); each service overrides its part once it exists.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/facade/e2e_state.h"
#include "app/core/records/message.h"
#include "app/core/shell/show_choices.h"
#include "app/doviridaz/people/buddy.h"
#include "base/json.h"
#include "base/task.h"
#include "engine/ui/component.h"

namespace doviridaz {

// An app group as the thread screen shows it.
struct ThreadGroup {
  std::string id;
  std::string title;  // its name, or the other members' names
  int members = 0;    // the user included
  bool gone = false;  // the user left it
};

// One message of the context a report carries.
struct ReportedMessage {
  std::string sender, name;
  std::int64_t at = 0;
  std::string text;
  bool reported = false, mine = false;
  base::Json toJson() const;
};

struct ReportTarget {
  std::string id, username, name, kind = "chat", where;
  std::vector<ReportedMessage> messages;
};

// A friend's note kept beside the thread: new devices or keys moved.
struct ThreadNote {
  std::int64_t at = 0;  // ms since the epoch
  std::string body;     // the device count, or an account id
  std::string notice;   // "device", "moved" or "contested"
};

class ThreadNeighbours {
 public:
  virtual ~ThreadNeighbours() = default;

  // Groups service.
  virtual std::optional<ThreadGroup> groupOf(std::int64_t) const { return std::nullopt; }
  // The name a group member is shown by: its own, else its shown name; none when unknown.
  virtual std::optional<std::string> memberName(const std::string& /*group*/,
                                                const std::string& /*member*/) const {
    return std::nullopt;
  }
  // Whether the group took the text; false when it cannot reach the group.
  virtual base::Task<bool> sendGroupText(std::string, std::string) { co_return false; }

  // Friends service.
  virtual bool friendsPresent() const { return false; }
  virtual bool isFriend(const std::string&) const { return false; }
  // The app's own network reaches friends, and this person could be one.
  virtual bool offersFriendship(const core::E2eState&) const { return false; }
  // Whether the text was handed over; false with a refusal sentence when not carried.
  virtual base::Task<bool> sendFriendText(std::string, std::string) { co_return false; }
  virtual std::optional<std::string> friendRefusal() const { return std::nullopt; }
  virtual base::Task<void> addFriend(std::string);
  virtual base::Task<void> answerFriend(std::string, bool) { co_return; }
  // Uploads picked files for a friend by username and sends the file card; throws NotSent.
  virtual base::Task<void> sendFilesToFriend(std::string, std::vector<std::string>);
  // This user's typing in a group or to a friend.
  virtual void typing(const std::string&, bool) {}

  // The accepted friends of the app's own network.
  virtual std::vector<Buddy> friends() const { return {}; }
  // The credit send to a friend: whether it exists here, and opening it (`closed` runs when it closes).
  virtual bool creditOn() const { return false; }
  virtual void sendCredit(const Buddy&, std::function<void()> /*closed*/) {}

  // Notes that become notice lines of a one-person thread.
  virtual std::vector<ThreadNote> notesFor(const std::string&) const { return {}; }

  // Plugins' entries of a message's menu.
  virtual std::vector<core::Choice> pluginEntries(const core::Message&) { return {}; }

  // Changes of the services above: the friends service, the groups service, and the friends' device notes
  // or identity moves. The base never changes.
  enum class Change { friends, groups, devices };
  virtual int listen(std::function<void(Change)>) { return 0; }
  virtual void unlisten(int) {}

  // Usage records.
  virtual void capture(const std::string&, base::OrderedJson) {}

  // Opens the report sheet; false when nobody can review reports here.
  virtual bool showReport(engine::ui::BuildContext&, const ReportTarget&) { return false; }
  // Opens the sheet that blocks or unblocks a person; false when there is none.
  virtual bool canBlock() const { return false; }
  virtual void block(engine::ui::BuildContext&, const std::string& /*address*/, const std::string& /*name*/,
                     std::int64_t /*thread*/) {}
};

}  // namespace doviridaz
