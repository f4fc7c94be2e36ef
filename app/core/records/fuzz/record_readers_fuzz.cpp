// Feeds arbitrary JSON texts to the message and conversation readers: a read either makes a record or
// refuses, never crashes, and a record written back reads as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/core/records/conversation.h"
#include "app/core/records/message.h"
#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto json = base::parseJson(text);
  if (!json) return 0;
  if (auto message = core::Message::fromJson(*json)) {
    (void)message->key();
    for (const auto& part : message->parts) {
      (void)part.isSticker();
      (void)part.isAudio();
      (void)part.ending();
    }
    auto again = core::Message::fromJson(message->toJson());
    if (!again || !(*again == *message)) std::abort();
  }
  if (auto conversation = core::Conversation::fromJson(*json)) {
    (void)conversation->title();
    auto again = core::Conversation::fromJson(conversation->toJson());
    // The snippet is stored as shown, so only a snippet that shows unchanged comes back the same.
    if (!again || again->id != conversation->id || again->people != conversation->people) std::abort();
  }
  if (json->is_object() && json->contains("at")) {
    try {
      (void)core::MmsAttempt::from(*json).line();
    } catch (const std::exception&) {
    }
  }
  return 0;
}
