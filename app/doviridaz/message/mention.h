#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace doviridaz {

// "@" and a name in a message text (UTF-16 positions) pointing at a person or member by id; mentions travel
// beside the text, never as markup in it.
struct Mention {
  int start = 0;   // the "@"
  int length = 0;  // "@" included
  std::string id;  // 1..64 of "0-9A-Za-z_.:-"

  bool operator==(const Mention&) const = default;
  int end() const { return start + length; }

  // [start, length, id]
  base::Json toJson() const;
  std::string toString() const;
  Mention moved(int by) const;

  // The valid subset, sorted by start; at most 30, none overlapping.
  static std::vector<Mention> checked(const std::vector<Mention>& mentions, std::u16string_view text);
  // Reads a peer's list (its first 120 elements; wrong shapes skipped) and checks it against the text.
  static std::vector<Mention> listFromJson(const base::Json& json, std::u16string_view text);
  static base::Json listToJson(const std::vector<Mention>& mentions);
  // Fits mentions written for `text` to the text without its edge whitespace.
  static std::vector<Mention> trimmed(const std::vector<Mention>& mentions, std::u16string_view text);
};

}  // namespace doviridaz
