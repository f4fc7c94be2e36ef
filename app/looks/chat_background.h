#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/looks/choices.h"
#include "app/looks/phone_palette.h"

namespace looks {

struct ChatPreset {
  const char* id;
  const char* name;
  Rgb lightTop;
  Rgb lightBottom;
  Rgb darkTop;
  Rgb darkBottom;
};
const std::vector<ChatPreset>& chatPresets();

// What a conversation shows behind its messages, in the short text form app state keeps and peers send.
class ChatBackground {
 public:
  std::string kind = "none";
  std::string value;

  static ChatBackground parse(std::string_view text);
  std::string raw() const;
  std::string label() const;
  bool isNone() const { return kind == "none"; }
  bool busy() const { return kind == "image" || kind == "color"; }
  std::optional<ColourPair> colors(bool dark) const;
  std::optional<ChatBackground> shareable() const;

  static ChatBackground everyChat(const Choices& state);
  static std::optional<ChatBackground> own(const Choices& state, std::int64_t thread);
  static ChatBackground of(const Choices& state, std::int64_t thread);
  static std::string threadKey(std::int64_t thread);
};

// One colour as chat backgrounds write it: white space trimmed, the first "#" dropped, six hex digits.
std::optional<Rgb> backgroundHex(std::string_view text);

}  // namespace looks
