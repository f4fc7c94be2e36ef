#include "app/core/shell/nav_history.h"

#include <algorithm>
#include <typeinfo>

namespace core {

bool NavPlace::same(const NavPlace& other) const {
  if (side != other.side) return false;
  if (page == other.page) return true;
  if (!page || !other.page) return false;
  const auto& mine = *page;
  const auto& theirs = *other.page;
  if (typeid(mine) != typeid(theirs)) return false;
  return !page->key.empty() && page->key == other.page->key;
}

std::string NavPlace::toString() const {
  std::string what = "nothing";
  if (page) {
    const auto& shown = *page;
    what = std::string(typeid(shown).name()) + " " + page->key.local();
  }
  return "NavPlace(" + side + ", " + what + ")";
}

void NavHistory::visit(NavPlace place) {
  if (index_ >= 0 && places_[index_].same(place)) {
    places_[index_] = std::move(place);
    return;
  }
  places_.erase(places_.begin() + (index_ + 1), places_.end());
  places_.push_back(std::move(place));
  if (places_.size() > kLimit) places_.erase(places_.begin(), places_.end() - kLimit);
  index_ = static_cast<int>(places_.size()) - 1;
  notifyListeners();
}

void NavHistory::drop(int direction) {
  if (index_ < 0) return;
  places_.erase(places_.begin() + index_);
  if (direction > 0) --index_;
  index_ = std::clamp(index_, -1, static_cast<int>(places_.size()) - 1);
  notifyListeners();
}

void NavHistory::sideIs(bool canToggle, bool hidden) {
  if (canToggle == canToggle_ && hidden == sideHidden_) return;
  canToggle_ = canToggle;
  sideHidden_ = hidden;
  notifyListeners();
}

void NavHistory::setOver(bool over) {
  if (over == over_) return;
  over_ = over;
  notifyListeners();
}

std::optional<NavPlace> NavHistory::move(int direction) {
  int next = index_ + direction;
  if (next < 0 || next >= static_cast<int>(places_.size())) return std::nullopt;
  index_ = next;
  notifyListeners();
  return places_[index_];
}

void NavHistory::replaceCurrent(NavPlace place) {
  if (index_ >= 0) places_[index_] = std::move(place);
}

}  // namespace core
