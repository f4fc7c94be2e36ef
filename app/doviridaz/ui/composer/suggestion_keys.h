#pragma once

#include <functional>
#include <optional>

#include "engine/ui/events.h"

namespace doviridaz {

// The keys a suggestion list takes while it shows `count` rows: arrows move the highlight (repeats too),
// Enter and Tab pick, Escape closes. Nothing when the key is not the list's, so the field's own rules go on;
// Shift+Enter is left to the field for its new line.
std::optional<engine::ui::KeyResult> mentionKey(const engine::ui::KeyEvent& event,
                                                const std::function<void(int)>& onIndex, int index,
                                                const std::function<void()>& onClose, int count,
                                                const std::function<void()>& onPick);

}  // namespace doviridaz
