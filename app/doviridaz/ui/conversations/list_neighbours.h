#pragma once

// What the conversation list asks of services built elsewhere: the inbox's outside networks, the voice
// spaces, the list plugins and the app shell. This base answers as the list expects while a service is
// missing: no outside chats, no spaces, no plugin tabs, no shell; the services override what they offer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/doviridaz/ui/conversations/list_row.h"
#include "base/task.h"

namespace doviridaz {

using TabId = std::optional<std::string>;

// A tab beside "Messages": a plugin section, an outside network or the circles.
struct ListTab {
  std::string id;
  std::string label;
  std::string icon;
  int count = 0;
};

// An action a plugin puts in the list's header.
struct QuickAction {
  std::string icon;
  std::string label;
  std::function<void()> action;
};

// The newest message of a space's chat room.
struct SpaceMessage {
  std::string senderId;
  std::string senderName;
  std::string summary;
};

class ListNeighbours {
 public:
  virtual ~ListNeighbours() = default;

  // Inbox: the shown (or archived) chats of every ready network, in registry order.
  virtual std::vector<InboxChat> inboxChats(bool /*archived*/) { return {}; }
  virtual bool chatPinned(const InboxChat& chat) { return chat.pinned; }
  // A short reason when the chat looks like a scam and the user has not said it is not.
  virtual std::optional<std::string> scamOf(const InboxChat&) { return std::nullopt; }
  // Voice: the spaces outside groups and circles whose archived state is this one, and their sort time.
  virtual std::vector<VoiceChannel> spaces(bool /*archived*/) { return {}; }
  virtual std::optional<SpaceMessage> spaceLastMessage(const VoiceChannel&) { return std::nullopt; }
  virtual Moment spaceDate(const VoiceChannel&) { return {}; }
  virtual int inCall(const VoiceChannel&) { return 0; }
  virtual int voiceUnread(const VoiceChannel&) { return 0; }
  virtual bool mentionsIn(const VoiceChannel&) { return false; }
  // The user's own id on the space's hub route, none while its room is not open.
  virtual std::optional<std::string> ownIdIn(const VoiceChannel&) { return std::nullopt; }
  virtual std::string nameOf(const std::string& senderId) { return senderId; }
  // Opening rows of other services; they exist only once those services do, like the rows themselves.
  virtual void openSpace(const VoiceChannel&) {}
  virtual void openInboxChat(const InboxChat&) {}
  // Marking outside rows read; only rows those services gave can reach these.
  virtual base::Task<void> markChatRead(const InboxChat&);
  virtual base::Task<void> markSpaceRead(const VoiceChannel&);

  // Plugins: the conversations a tab takes; without plugins the main tab takes all and no other tab exists.
  virtual std::vector<Conversation> pick(const std::vector<Conversation>& conversations, const TabId& tab,
                                         bool /*searching*/) {
    return tab ? std::vector<Conversation>{} : conversations;
  }
  // Whether plugins sort conversations at all; without them the main tab takes every conversation as is.
  virtual bool sorts() { return false; }
  virtual bool showsChat(const std::string& /*key*/, const TabId& tab, bool /*searching*/) { return !tab; }
  // The tabs after "Messages", in order; none without plugins, networks or circles.
  virtual std::vector<ListTab> tabs() { return {}; }
  virtual bool codesOn() { return false; }
  virtual bool spamOn() { return false; }
  virtual std::optional<std::string> signInCode(const std::string&) { return std::nullopt; }

  // Snoozes (kept by the snooze service): keys "text:" + thread id and "space:" + room. Until that service
  // exists nothing is snoozed and rows offer no snooze choice.
  virtual bool snoozes() { return false; }
  virtual bool snoozed(const std::string& /*key*/) { return false; }
  virtual bool returned(const std::string& /*key*/) { return false; }
  virtual bool anySnoozedOrReturned() { return false; }
  virtual std::optional<Moment> snoozedUntil(const std::string& /*key*/) { return std::nullopt; }
  virtual std::vector<std::pair<Moment, std::string>> snoozeChoices(Moment /*now*/) { return {}; }
  virtual void snooze(const std::string& /*key*/, Moment /*end*/, const std::string& /*title*/) {}
  virtual void unsnooze(const std::string& /*key*/) {}

  // Plugins' actions for the list's header, as quick rows in the normal look; none until plugins exist.
  virtual std::vector<QuickAction> headerActions(const TabId& /*tab*/) { return {}; }
  // Whether a plugin in development is switched on, and the way to the developer settings (nothing
  // outside the shell).
  virtual bool devPluginOn() { return false; }
  virtual void openDevPlugins() {}

  // Shell: the thread its content pane shows, and its archive badges.
  virtual std::optional<std::int64_t> shownThread() { return std::nullopt; }
  virtual void archivedCounts(int /*count*/, int /*unread*/) {}
};

}  // namespace doviridaz
