#include "app/doviridaz/ui/conversations/list_row.h"

namespace doviridaz {

InboxChat inboxChat(std::string network, std::string chat, std::string title, Moment time, int unread) {
  InboxChat out;
  out.network = std::move(network);
  out.chat = std::move(chat);
  out.title = std::move(title);
  out.time = time;
  out.unread = unread;
  return out;
}

VoiceChannel voiceSpace(std::string room, std::string name, std::optional<std::string> group) {
  VoiceChannel out;
  out.id = room;
  out.room = std::move(room);
  out.name = std::move(name);
  out.group = std::move(group);
  return out;
}

std::string threadKey(std::int64_t thread) {
  return "t:" + std::to_string(thread);
}

std::string rowKey(const ListRow& row) {
  if (auto* c = std::get_if<ConversationRef>(&row)) return threadKey((*c)->id);
  if (auto* chat = std::get_if<InboxChat>(&row)) return "n:" + chat->network + ":" + chat->chat;
  return "s:" + std::get<VoiceChannel>(row).room;
}

bool isUnreadRow(const ListRow& row, VoiceUnread voiceUnread) {
  if (auto* c = std::get_if<ConversationRef>(&row)) return (*c)->unread && !(*c)->muted;
  if (auto* chat = std::get_if<InboxChat>(&row)) return chat->unread > 0 && !chat->muted;
  return voiceUnread && voiceUnread(std::get<VoiceChannel>(row)) > 0;
}

ListEntry listEntry(const ListRow& row, const EntryOptions& options, VoiceUnread voiceUnread) {
  ListEntry entry{row, rowKey(row), {}, false, options.pinned};
  if (auto* ref = std::get_if<ConversationRef>(&row)) {
    const Conversation& c = **ref;
    entry.at = options.at.value_or(c.date);
    entry.unread = options.unread.value_or(c.unread && !c.muted);
  } else if (auto* chat = std::get_if<InboxChat>(&row)) {
    entry.at = options.at.value_or(chat->time);
    entry.unread = isUnreadRow(row);
  } else {
    entry.at = options.at.value_or(Moment{});
    entry.unread = isUnreadRow(row, voiceUnread);
  }
  return entry;
}

}  // namespace doviridaz
