#include "app/doviridaz/ui/conversations/space_rows.h"

namespace doviridaz {

std::uint32_t stableHash(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::int64_t placeholderThread(const std::string& id) {
  return -1 - static_cast<std::int64_t>(stableHash(id) & 0x3FFFFFFF);
}

std::string spaceSnippet(const std::optional<SpaceMessage>& last, int inCall,
                         const std::optional<std::string>& ownId, ListNeighbours& neighbours) {
  if (!last) return inCall > 0 ? std::to_string(inCall) + " in voice · Join any time" : "No messages yet";
  std::string label;
  if (ownId && last->senderId == *ownId)
    label = "You";
  else if (!last->senderName.empty())
    label = last->senderName;
  else
    label = neighbours.nameOf(last->senderId);
  return label + ": " + last->summary;
}

Conversation spacePlaceholder(const VoiceChannel& space, ListNeighbours& neighbours) {
  Conversation c;
  c.id = placeholderThread(space.id);
  c.date = neighbours.spaceDate(space);
  c.people.push_back(core::Person{"space:" + space.id, space.name, std::nullopt, std::nullopt});
  c.snippet = spaceSnippet(neighbours.spaceLastMessage(space), neighbours.inCall(space),
                           neighbours.ownIdIn(space), neighbours);
  c.unread = neighbours.voiceUnread(space) > 0;
  return c;
}

Conversation inboxPlaceholder(const InboxChat& chat) {
  Conversation c;
  c.id = placeholderThread(chat.chat);
  c.date = chat.time;
  c.people.push_back(core::Person{chat.network + ":" + chat.chat, chat.title, std::nullopt, std::nullopt});
  c.snippet = chat.last;
  c.unread = chat.unread > 0;
  return c;
}

const char* spaceKindIcon(const std::string& kind) {
  if (kind == "text") return "message-square";
  if (kind == "files") return "folder";
  if (kind == "open") return "compass";
  return "headphones";
}

}  // namespace doviridaz
