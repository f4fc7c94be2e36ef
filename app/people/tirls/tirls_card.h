#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace me {

// One credit send as a chat text: the amount, the sender's note and the receipt id.
struct TirlsCard {
  std::int64_t n = 0;
  std::string note;
  std::string id;
  bool operator==(const TirlsCard&) const = default;

  // The card a chat text holds, or none.
  static std::optional<TirlsCard> of(const std::string& text);
  std::string words() const;
  // 16 secure random bytes as 32 lower-case hex characters.
  static std::string newId();
  // A card's text without its receipt line; any other text unchanged.
  static std::string preview(const std::string& text);
  static std::string tidyNote(const std::string& note);
};

// "5 tessarin".
std::string tirlsWords(std::int64_t n);
// 1,234; 12.3k; 123k.
std::string tirlsCount(std::int64_t n);

}  // namespace me
