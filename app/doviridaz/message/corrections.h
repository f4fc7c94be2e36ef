#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/records/message.h"

namespace doviridaz {

// A thread with the correction messages whose edit the backend already applied folded away.
struct EditFold {
  std::vector<core::Message> messages;  // in the given order, without the folded corrections
  std::set<std::string> corrected;      // keys of the messages a folded correction applied to
};

// "Correction: " and the text, for plain text threads that cannot carry an edit.
std::string correctionText(std::string_view text);
// Folds a thread's messages, newest first.
EditFold foldCorrections(const std::vector<core::Message>& messages);

// A direct reply in one text: "> " and a short quote, a line feed, the reply.
std::string dmReplyBody(const core::Message& target, std::string_view reply);
std::string dmReplyQuote(const core::Message& target);
// (quote, reply), both non-empty, or none.
std::optional<std::pair<std::string, std::string>> dmReplyOf(std::string_view text);
// The reply part of a reply text, else the text.
std::string dmReplyShown(std::string_view text);

}  // namespace doviridaz
