#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "app/core/records/conversation.h"

namespace core {

using ThreadIds = std::unordered_set<std::int64_t>;

// The current rows with the incoming ones put in by id (replacing or adding), only the ids in `only` kept
// when it is given, sorted newest first and, on equal dates, by id, highest first. The inputs stay as they
// are.
std::vector<Conversation> mergeConversations(const std::vector<Conversation>* current,
                                             const std::vector<Conversation>& incoming,
                                             const ThreadIds* only = nullptr);

}  // namespace core
