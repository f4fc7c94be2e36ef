#include "app/core/records/conversation_page.h"

#include "app/core/records/shape_error.h"

namespace core {

ConversationPage ConversationPage::from(const Json& answer) {
  if (!answer.is_null() && !answer.is_object())
    throw ShapeError("\"conversationsPage\" did not answer a map");
  ConversationPage page;
  page.floor = optionalMoment(answer, "floor");
  if (const Json* items = present(answer, "items")) {
    if (!items->is_array()) throw ShapeError("\"items\" is not a list");
    page.items.reserve(items->size());
    for (const auto& row : *items)
      page.items.push_back(Conversation::from(row));
  }
  page.next = optionalWhole(answer, "next");
  return page;
}

}  // namespace core
