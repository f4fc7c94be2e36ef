#pragma once

#include <memory>

#include "engine/ui/component.h"

namespace settings {

class AppLock;

enum class PinSetMode { set, change, off };

// Sets a first PIN, changes it after the current one, or turns the lock off after the current one. It
// closes itself when done; leaving it at any step changes nothing.
class PinSetScreen : public engine::ui::StatefulComponent {
 public:
  PinSetScreen(std::shared_ptr<AppLock> lock, PinSetMode mode) : lock(std::move(lock)), mode(mode) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  std::shared_ptr<AppLock> lock;
  PinSetMode mode;
};

}  // namespace settings
