#pragma once

// The kinds of row the conversation list mixes: texting conversations, chats of outside networks and
// voice spaces, and the entry each row has for ordering and holding.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/core/records/conversation.h"

namespace doviridaz {

using core::Conversation;
using core::Moment;

// A chat of an outside network as its inbox lists it.
struct InboxChat {
  std::string network;
  std::string chat;
  std::string title;
  Moment time{};
  std::string last;  // the last message's text
  int unread = 0;
  bool group = false;
  bool outgoing = false;  // the last message was the user's
  bool pinned = false;    // pinned on the network itself
  bool official = false;
  bool stranger = false;
  bool muted = false;
};

// A voice space or channel.
struct VoiceChannel {
  std::string id;
  std::string name;
  std::optional<std::string> group;
  std::optional<std::string> seed;
  std::string room;            // the hub room name
  std::string kind = "voice";  // voice, text, files or open
};

// Conversations are shared with the feed's snapshot rather than copied: the list mixes thousands per build.
using ConversationRef = std::shared_ptr<const Conversation>;
using ListRow = std::variant<ConversationRef, InboxChat, VoiceChannel>;

struct ListEntry {
  ListRow row;
  std::string key;
  Moment at{};
  bool unread = false;
  bool pinned = false;
};

std::string rowKey(const ListRow& row);
std::string threadKey(std::int64_t thread);

// How many unread messages a voice channel has; the voice service answers once it exists.
using VoiceUnread = std::function<int(const VoiceChannel&)>;

bool isUnreadRow(const ListRow& row, VoiceUnread voiceUnread = nullptr);

struct EntryOptions {
  std::optional<Moment> at;
  bool pinned = false;
  std::optional<bool> unread;  // conversations only
  static EntryOptions atTime(Moment at) { return {at, false, std::nullopt}; }
  static EntryOptions pinnedRow(bool pinned = true) { return {std::nullopt, pinned, std::nullopt}; }
  static EntryOptions unreadAs(bool unread) { return {std::nullopt, false, unread}; }
};

// Rows for tests and for services that know only a few fields.
InboxChat inboxChat(std::string network, std::string chat, std::string title, Moment time, int unread = 0);
VoiceChannel voiceSpace(std::string room, std::string name, std::optional<std::string> group = std::nullopt);
ListEntry listEntry(const ListRow& row, const EntryOptions& options = {}, VoiceUnread voiceUnread = nullptr);

}  // namespace doviridaz
