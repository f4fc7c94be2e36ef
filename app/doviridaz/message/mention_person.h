#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doviridaz {

// Someone offered in the mention suggestions.
struct MentionPerson {
  std::string id;
  std::u16string name;                   // shown and written after "@"
  std::optional<std::u16string> handle;  // a second text the query is matched against
  bool present = false;                  // ahead in the list
  int rank = 0;                          // higher first among equals

  // The name as written after "@": one space for each run of white space, trimmed, at most 80 units
  // without splitting a surrogate pair.
  static std::u16string written(std::u16string_view name);
};

// The people to offer for a typed query, best first, at most 8.
std::vector<MentionPerson> matchMentions(std::u16string_view query, const std::vector<MentionPerson>& people);

}  // namespace doviridaz
