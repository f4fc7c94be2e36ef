#pragma once

#include <functional>

#include "app/settings/services/keys.h"
#include "engine/ui/component.h"

namespace services {

// The main window's keyboard commands: a key press that reaches this scope and means a command (by the
// user's bindings and the typing rule) goes to `perform`, which answers whether it acted. While the app
// lock is locked no command runs. Formatting commands act only where a message field takes markup.
class KeyCommandScope : public engine::ui::StatefulComponent {
 public:
  KeyCommandScope(std::function<bool(KeyCommand)> perform, engine::ui::Child child)
      : perform(std::move(perform)), child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::function<bool(KeyCommand)> perform;
  engine::ui::Child child;
};

}  // namespace services
