#pragma once

// A sheet of choices: the row menu and the questions before deleting.

#include <functional>
#include <string>
#include <vector>

namespace doviridaz {

struct ListChoice {
  std::string label;
  std::string icon;
  std::function<void()> action;
  bool destructive = false;
};

struct ChoiceSheet {
  std::string title;
  std::vector<ListChoice> choices;
};

}  // namespace doviridaz
