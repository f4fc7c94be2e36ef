#pragma once

#include <optional>

#include "engine/ui/component.h"
#include "engine/ui/text.h"

namespace core {
class Sms;
}

namespace doviridaz {

// On the desktop, makes the text of a whole chat list selectable with the mouse, across rows (messages'
// words and the names, times, headings and notices around them, in reading order): a drag that starts on
// any of it selects from there to the pointer, a double click takes a word, a triple click the
// paragraph, Shift+click extends, and any other click lets the selection go. Ctrl+C (or Ctrl+Insert)
// copies what is selected, one line per paragraph; Escape lets it go. No handles and no toolbar; the selection is
// drawn in the app's text-selection colour. On the phone the child is returned unchanged.
class ChatSelection : public engine::ui::StatefulComponent {
 public:
  explicit ChatSelection(engine::ui::Child child) : child(std::move(child)) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;
  engine::ui::Child child;
  std::optional<bool> desktop;  // asked of the facade when unset
  core::Sms* sms = nullptr;     // the app's facade when none
};

// What the text inside a selectable chat list reads: the colour its selection is drawn in.
// Absent outside one (and on the phone).
struct ChatSelectionLook {
  engine::ui::Color color;
  static std::optional<ChatSelectionLook> of(engine::ui::BuildContext& context);
};

}  // namespace doviridaz
