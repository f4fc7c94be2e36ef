#include "app/core/shell/shell_events.h"

namespace core {
namespace {

std::shared_ptr<ShellEvents>& installed() {
  static std::shared_ptr<ShellEvents> events = std::make_shared<ShellEvents>();
  return events;
}

}  // namespace

ShellEvents& ShellEvents::instance() {
  return *installed();
}

void ShellEvents::install(std::shared_ptr<ShellEvents> events) {
  installed() = events ? std::move(events) : std::make_shared<ShellEvents>();
}

base::Task<void> ShellEvents::answerRing(std::string) {
  co_return;
}

base::Task<void> ShellEvents::takeHeldLink() {
  co_return;
}

base::Task<void> ShellEvents::whatsNew() {
  co_return;
}

base::Task<void> ShellEvents::earningGuide() {
  co_return;
}

}  // namespace core
