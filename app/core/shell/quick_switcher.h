#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/component.h"
#include "vendrel/src/logic/command_ranking.h"

namespace core {

// The command palette that jumps to a conversation or a place: a search field over the ranked entries,
// arrow keys walk the results, Enter runs the one chosen, Escape or a click outside closes it.
class QuickSwitcher : public engine::ui::StatefulComponent {
 public:
  QuickSwitcher(std::vector<vendrel::CommandDescriptor> commands,
                std::function<void(const std::string&)> onRun, std::function<void()> onClose)
      : commands(std::move(commands)), onRun(std::move(onRun)), onClose(std::move(onClose)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  std::vector<vendrel::CommandDescriptor> commands;
  std::function<void(const std::string&)> onRun;
  std::function<void()> onClose;
  // Rows drawn at most; the ranking covers every entry.
  static constexpr size_t kShown = 60;
};

}  // namespace core
