#include "app/doviridaz/ui/composer/composer_keys.h"

namespace doviridaz {

using engine::ui::KeyResult;
namespace keys = engine::ui::keys;

KeyResult composerNewLineKey(const engine::ui::KeyEvent& event, MarkdownController& controller) {
  if (event.type == engine::ui::KeyType::up) return KeyResult::ignored;
  if (event.key != keys::enter && event.key != keys::kpEnter) return KeyResult::ignored;
  if (!(event.modifiers & engine::ui::kShift) ||
      (event.modifiers & (engine::ui::kControl | engine::ui::kAlt | engine::ui::kMeta)))
    return KeyResult::ignored;
  if (controller.composing && controller.composing->start < controller.composing->end)
    return KeyResult::ignored;
  auto& editing = controller.editing();
  const int start = editing.selectionStart(), end = editing.selectionEnd();
  const std::string text = editing.text().substr(0, start) + "\n" + editing.text().substr(end);
  controller.composing.reset();
  editing.setValue(text, start + 1, start + 1);
  return KeyResult::handled;
}

bool upEditsLast(const std::string& text, int modifiers) {
  return text.empty() &&
         !(modifiers & (engine::ui::kShift | engine::ui::kControl | engine::ui::kAlt | engine::ui::kMeta));
}

}  // namespace doviridaz
