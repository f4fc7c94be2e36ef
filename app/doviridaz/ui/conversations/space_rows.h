#pragma once

// Spaces and outside chats drawn as conversation rows: each gets a placeholder conversation with a
// negative thread id, so it never meets a real thread.

#include <optional>
#include <string>

#include "app/doviridaz/ui/conversations/list_neighbours.h"

namespace doviridaz {

// A stable hash of a text (FNV-1a), the same in every run.
std::uint32_t stableHash(const std::string& text);
std::int64_t placeholderThread(const std::string& id);

// "No messages yet", "N in voice · Join any time", or the sender and the newest message's summary.
std::string spaceSnippet(const std::optional<SpaceMessage>& last, int inCall,
                         const std::optional<std::string>& ownId, ListNeighbours& neighbours);

Conversation spacePlaceholder(const VoiceChannel& space, ListNeighbours& neighbours);
Conversation inboxPlaceholder(const InboxChat& chat);

// The kind icon drawn with a space's row.
const char* spaceKindIcon(const std::string& kind);

}  // namespace doviridaz
