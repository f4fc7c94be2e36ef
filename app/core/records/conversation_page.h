#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/records/conversation.h"

namespace core {

// One answer of "conversationsPage".
struct ConversationPage {
  std::vector<Conversation> items;
  std::optional<std::int64_t> next;  // none: this page ends the list
  std::optional<Moment> floor;       // rows older than this may still be missing

  // An absent answer counts as an empty map. Throws ShapeError on a non-list "items", a non-map element,
  // a non-number "floor" or "next", or a row Conversation::from refuses.
  static ConversationPage from(const Json& answer);
};

}  // namespace core
