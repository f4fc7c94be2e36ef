#pragma once

// The writing frame at the foot of a conversation: a rounded frame holding the draft's field, the plus
// button at its bottom start corner and a row of tools at its bottom end corner, which shows the idle tools
// while nothing is written and the typing tools once something is. The field sits between the two, so text
// never runs under a button, and the frame grows upward with the lines. Hosts own the draft, the sending
// and the attachments; this owns the frame, the field and the buttons.

#include <functional>
#include <optional>
#include <string>

#include "engine/ui/component.h"
#include "engine/ui/editable_text.h"
#include "engine/ui/focus.h"
#include "engine/ui/text_components.h"
#include "vendrel/src/tokens/tokens.h"

namespace doviridaz {

class MarkdownController;

class ComposerBox : public engine::ui::StatelessComponent {
 public:
  explicit ComposerBox(engine::ui::Child field) : field(std::move(field)) {}
  engine::ui::Child build(engine::ui::BuildContext& context) const override;

  engine::ui::Child field;
  std::optional<engine::ui::Color> fill;  // "app-paper-2" when unset
  bool flush = false;                     // no side inset of its own
  bool typing = false;
  engine::ui::Child lead;
  engine::ui::Children idleTools, typingTools;
};

struct ComposerButtons {
  engine::ui::Children typingTools, idleTools;
  engine::ui::Child plus;
};

// The actions a host gives its buttons; a missing action leaves its button inert.
struct ComposerActions {
  std::function<void()> onPlus, onRecord, onSend, onStickers, onEmoji, onSendMenu;
  bool emoji = false;          // the desktop's emoji button
  engine::ui::Children extra;  // first in both rows
  engine::ui::Child send;      // replaces the Send button (the edit's "Save edit")
};

// `busy`: the draft has text, attachments or an edit.
ComposerButtons composerButtons(bool busy, const ComposerActions& actions);

// A small round button of the composer: icon size 19, "2.25rem" target, with its hover text.
engine::ui::Child composerTap(const std::string& icon, const std::string& tip, std::function<void()> onTap,
                              const std::string& key, bool primary = false);

// The composer's text: size "md", "app-ink", line height 1.3.
engine::ui::TextStyle composerTextStyle(const vendrel::Tokens& tokens);
// Space under a composer: step 2 on the sides and top; the pill's inset below (0.8 of it on the desktop).
engine::ui::EdgeInsets composerFootPadding(const vendrel::Tokens& tokens, double bottom = 0);

// The draft's field: its hint while empty, 1 to 6 lines, Enter sending when the setting says so (Shift+Enter
// always a new line), and a press that moved less than 18 pixels focusing it.
class ComposerField : public engine::ui::StatefulComponent {
 public:
  ComposerField(engine::ui::TextEditingController& controller, engine::ui::FocusNode& focusNode)
      : controller(&controller), focusNode(&focusNode) {}
  std::unique_ptr<engine::ui::StateBase> createState() const override;

  engine::ui::TextEditingController* controller;
  engine::ui::FocusNode* focusNode;
  std::string hint;
  std::function<void()> onSubmit;
  bool enterSends = true;
  // Sees keys first (suggestions, the Up arrow, paste); an ignored key goes on to the field.
  std::function<engine::ui::KeyResult(const engine::ui::KeyEvent&)> onKey;
  // The field's context menu (right click, long press); the field's own when absent.
  std::function<void(engine::ui::EditableTextState&)> onContextMenu;
  std::string label = "Message";
  // Shows the draft styled as it will be sent; one over `controller` with markup on when absent.
  MarkdownController* markdown = nullptr;
};

}  // namespace doviridaz
