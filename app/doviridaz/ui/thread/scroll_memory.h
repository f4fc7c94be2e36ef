#pragma once

#include <optional>
#include <string>

namespace doviridaz {

// Where the user left a chat list, by list key ("sms:" + thread id, "inbox:" + network + ":" + chat,
// "space:" + room). Lists are reversed: offset 0 is the newest end.
struct ScrollSpot {
  std::optional<std::string> fit;  // width, theme preset and text size the offset was measured under
  std::optional<int> held;         // a count the owning screen keeps with the place
  double offset = 0;
  std::optional<std::string> seen;  // the newest incoming item seen there

  bool operator==(const ScrollSpot&) const = default;
};

// Places live for the process. Forgetting a place forgets the list's row heights with it.
class ScrollMemory {
 public:
  static std::optional<ScrollSpot> of(const std::string& key);
  // Within 48 pixels of the newest end a list needs no memory: the spot is removed.
  static void keep(const std::string& key, std::optional<std::string> fit, std::optional<std::string> seen,
                   double offset);
  static void hold(const std::string& key, int held);
  static void forget(const std::string& key);
  static void forgetAll(const std::string& prefix);
};

}  // namespace doviridaz
