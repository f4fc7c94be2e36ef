#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doviridaz {

// A web link written in a message text (UTF-16 positions) and the address it opens.
struct MessageLink {
  int start = 0;
  int end = 0;      // after trailing punctuation has been dropped
  std::string url;  // UTF-8; "https://" put in front of a "www." link

  bool operator==(const MessageLink&) const = default;

  // Every openable link in text order, without overlaps.
  static std::vector<MessageLink> find(std::u16string_view text);
  // The address to open for a candidate link text, or nothing when it may not be opened at all.
  static std::optional<std::string> openable(std::u16string_view text);
};

}  // namespace doviridaz
