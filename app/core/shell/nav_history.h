#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/notifier.h"
#include "engine/ui/component.h"

namespace core {

// What the shell showed at one moment: the list side and the page in the content pane.
struct NavPlace {
  std::string side = "messages";  // "messages", "archive", "settings" or "circle:" + seed
  engine::ui::Child page;         // the very object given to show, or none
  std::optional<long long> thread;
  std::optional<std::string> showing;
  std::optional<std::string> section;
  std::optional<std::string> space;

  // Same side, and the same page object, or pages of one type with equal keys (the first has a key).
  bool same(const NavPlace& other) const;
  std::string toString() const;
};

// The back and forward history of places, oldest first, at most 100.
class NavHistory : public Notifier {
 public:
  static constexpr size_t kLimit = 100;

  const std::vector<NavPlace>& places() const { return places_; }
  int index() const { return index_; }
  bool over() const { return over_; }
  bool sideHidden() const { return sideHidden_; }
  bool canToggle() const { return canToggle_; }

  // A place equal to the current one replaces it quietly; any other drops the forward entries and is
  // appended.
  void visit(NavPlace place);
  // Removes the current entry (a place that can no longer be rebuilt); forward steps move the index back.
  void drop(int direction);
  void sideIs(bool canToggle, bool hidden);
  void setOver(bool over);
  // Moves by the direction and tells listeners; nothing when that leaves the list.
  std::optional<NavPlace> move(int direction);
  // Puts a settled place in the current entry without telling anyone.
  void replaceCurrent(NavPlace place);

  // The shell's steps, run by the keyboard, the mouse buttons and the history's own users.
  std::function<bool()> back, forward, toggleSide;

 private:
  std::vector<NavPlace> places_;
  int index_ = -1;
  bool over_ = false;
  bool sideHidden_ = false;
  bool canToggle_ = false;
};

}  // namespace core
