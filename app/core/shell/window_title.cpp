#include "app/core/shell/window_title.h"

#include <algorithm>

namespace core {
namespace {

std::string trimmed(const std::string& text) {
  const char* blanks = " \t\n\r\f\v";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

int WindowTitles::add(std::string title, bool page) {
  entries_.push_back({next_, std::move(title), page, true});
  return next_++;
}

void WindowTitles::update(int id, std::string title, bool page, bool current) {
  for (Entry& entry : entries_) {
    if (entry.id == id) entry = {id, std::move(title), page, current};
  }
}

void WindowTitles::remove(int id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

std::optional<std::string> WindowTitles::pick() const {
  for (bool pages : {true, false}) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if (it->page != pages || (pages && !it->current)) continue;
      std::string title = trimmed(it->title);
      if (!title.empty()) return title;
    }
  }
  return std::nullopt;
}

}  // namespace core
