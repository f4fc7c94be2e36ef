#pragma once

// Keeps rows the user has just read in their unread places while the user works on the list, so rows
// do not jump away under the pointer; they go to their normal places two minutes after the last action.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/doviridaz/ui/conversations/list_row.h"
#include "base/clock.h"

namespace doviridaz {

class ListHold {
 public:
  static constexpr base::Millis kHoldFor{120000};

  explicit ListHold(base::Clock& clock = base::Clock::current()) : clock_(clock), last_(clock.now()) {}

  void down();
  void up();
  void touch();
  bool busy() const { return pressed_ > 0; }
  // A row read from the list while it showed as unread.
  void read(const std::string& key);
  // The held keys among these entries; forgets held rows that are gone, and lets all go once due.
  std::set<std::string> follow(const std::vector<ListEntry>& entries);
  // When the held rows may move (none while nothing is held), on the clock's time line.
  std::optional<base::Millis> due() const;
  void letGo() { held_.clear(); }
  bool inFront = true;

 private:
  base::Clock& clock_;
  base::Millis last_;
  int pressed_ = 0;
  std::set<std::string> held_;
};

}  // namespace doviridaz
