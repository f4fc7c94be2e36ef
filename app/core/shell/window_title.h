#pragma once

#include <optional>
#include <string>
#include <vector>

namespace core {

// The title the pages offer for the window. Each mounted title is an entry; the newest current page title
// wins, else the newest title that belongs to no page. Blank titles are skipped.
class WindowTitles {
 public:
  struct Entry {
    int id = 0;
    std::string title;
    bool page = false;
    bool current = true;
  };
  int add(std::string title, bool page);
  void update(int id, std::string title, bool page, bool current);
  void remove(int id);
  std::optional<std::string> pick() const;

 private:
  std::vector<Entry> entries_;
  int next_ = 1;
};

}  // namespace core
