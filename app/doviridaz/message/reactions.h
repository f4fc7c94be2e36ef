#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/records/message.h"
#include "app/doviridaz/message/reaction.h"

namespace doviridaz {

// A thread with its reaction messages folded into the messages they react to.
struct Folded {
  std::vector<core::Message> messages;                     // in the given order, without the folded ones
  std::map<std::string, std::vector<Reaction>> reactions;  // by Message::key, in the order added
};

// The reaction a phone-thread text expresses ("Loved “x”", "Reacted 🔥 to “x”", "Removed a like from an
// image").
std::optional<ParsedReaction> parseReaction(std::string_view text);
// Folds a thread's messages, newest first as the facade gives them.
Folded foldReactions(const std::vector<core::Message>& messages);
// Whether a quoted text designates a message body (case, quote marks, spacing, a cut-short end and emoji
// aside).
bool quoteMatches(std::string_view quote, std::string_view body);
// The text to send for reacting to, or un-reacting from, a message in a phone text thread.
std::string reactionText(std::string_view emoji, const core::Message& target, bool removed);
// "Reacted 👍 to “x”" for lists and notices; none when the text is no reaction.
std::optional<std::string> reactionSnippet(std::string_view text);
// Whether the text is a run of at most `max` emoji code points.
bool isEmojiRun(std::string_view text, int max = 12);
bool isEmojiRun(std::u16string_view text, int max = 12);

}  // namespace doviridaz
