#pragma once

#include <string>

#include "app/doviridaz/ui/composer/markdown_controller.h"
#include "engine/ui/events.h"

namespace doviridaz {

// Shift+Enter (no Control, Alt or Meta) puts one new line in place of the selection, or at the end without
// a valid one; plain Enter and a key during an input-method composition go on to the field.
engine::ui::KeyResult composerNewLineKey(const engine::ui::KeyEvent& event, MarkdownController& controller);

// The Up arrow edits the last own message only from an empty draft with no modifier held.
bool upEditsLast(const std::string& text, int modifiers);

}  // namespace doviridaz
