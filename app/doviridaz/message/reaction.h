#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/records/read_rules.h"

namespace doviridaz {

// What a phone-thread reaction text says.
struct ParsedReaction {
  std::string reaction;              // the emoji
  std::optional<std::string> quote;  // the target's quoted text without its marks; none for media
  bool media = false;
  bool removed = false;

  bool operator==(const ParsedReaction&) const = default;
};

// One reaction on one message.
struct Reaction {
  std::string emoji;
  std::string who;  // the reacting address; "" for the user's own; "?" when the phone did not say who
  core::Moment at{};

  bool operator==(const Reaction&) const = default;
};

// A space room member's last word on one emoji of one message.
struct ReactionSay {
  bool on = false;
  std::int64_t at = 0;

  bool operator==(const ReactionSay&) const = default;
};

}  // namespace doviridaz
