#include "app/doviridaz/ui/composer/suggestion_keys.h"

namespace doviridaz {

using engine::ui::KeyResult;
using engine::ui::KeyType;
namespace keys = engine::ui::keys;

std::optional<KeyResult> mentionKey(const engine::ui::KeyEvent& event,
                                    const std::function<void(int)>& onIndex, int index,
                                    const std::function<void()>& onClose, int count,
                                    const std::function<void()>& onPick) {
  if (count <= 0 || event.type == KeyType::up) return std::nullopt;
  const bool press = event.type == KeyType::down;
  switch (event.key) {
    case keys::down:
      onIndex((index + 1) % count);
      return KeyResult::handled;
    case keys::up:
      onIndex((index + count - 1) % count);
      return KeyResult::handled;
    case keys::enter:
    case keys::kpEnter:
      if (event.modifiers & engine::ui::kShift) return std::nullopt;
      if (press) onPick();
      return KeyResult::handled;
    case keys::tab:
      if (press) onPick();
      return KeyResult::handled;
    case keys::escape:
      if (press) onClose();
      return KeyResult::handled;
    default:
      return std::nullopt;
  }
}

}  // namespace doviridaz
