#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/focus.h"
#include "engine/ui/text_components.h"

namespace engine::ui {

// What moved the selection, so a field can decide whether to show handles and a toolbar.
enum class SelectionCause { tap, doubleTap, longPress, drag, secondaryTap, keyboard, toolbar };

// Where a selection toolbar and selection handles are placed from, in the field's coordinates.
struct SelectionGeometry {
  // The bottom of the line at each end of the selection (both the caret's when collapsed).
  Offset start, end;
  double startLineHeight = 0, endLineHeight = 0;
  // Every highlighted box together; the caret's box when the selection is collapsed.
  Rect bounds;
  // Where the last secondary tap went, until the selection moves for another reason.
  std::optional<Offset> secondaryTap;
  Matrix toGlobal;
  Offset global(Offset local) const { return toGlobal.apply(local); }
};

// A context menu's anchors in window coordinates: a menu goes above the primary anchor when it fits,
// else below the secondary one (the primary when there is none: a secondary tap's point).
struct ContextMenuAnchors {
  Offset primary;
  std::optional<Offset> secondary;
};

enum class ContextMenuItemKind { cut, copy, paste, selectAll };
struct ContextMenuItem {
  ContextMenuItemKind kind;
  std::string label;
  std::function<void()> onPressed;
};

// The text and selection of a field at one moment, as an input formatter sees them.
struct TextEditingValue {
  std::string text;
  int base = 0, extent = 0;
  bool operator==(const TextEditingValue&) const = default;
};
// Turns a user edit (old to next) into what the field keeps, in order: a length limit, a character filter.
using TextInputFormatter =
    std::function<TextEditingValue(const TextEditingValue& old, const TextEditingValue& next)>;
// Keeps at most maxChars characters: an edit that would pass the limit is cut to it.
TextInputFormatter lengthLimitingFormatter(int maxChars);

// A stretch of a field's text drawn in its own look, in UTF-16 positions of the current text, half-open.
struct StyledRun {
  int from = 0, to = 0;
  TextLook look;
};

// Editable text of one or more lines: typing and composing through the window's input method, caret
// and selection keys, clipboard keys, and selection with a mouse (click, double and triple click,
// drag, shift+click) and touch (tap, double tap, long press).
class EditableText : public StatefulComponent {
 public:
  EditableText(TextEditingController& controller, FocusNode& focusNode, TextStyle style = {})
      : controller(&controller), focusNode(&focusNode), style(std::move(style)) {}
  std::unique_ptr<StateBase> createState() const override;
  TextEditingController* controller;
  FocusNode* focusNode;
  TextStyle style;
  Color cursorColor{0, 0, 0, 1};
  Color selectionColor{0.2, 0.4, 1, 0.3};
  // Lines shown: grows from minLines with its text up to maxLines, then scrolls; none: no limit. With
  // one line Enter submits, with more it starts a new line.
  std::optional<int> maxLines = 1;
  int minLines = 1;
  bool readOnly = false;
  // Shown as one bullet per character; copying and cutting are off.
  bool obscureText = false;
  TextInputConfig inputConfig;
  std::vector<TextInputFormatter> inputFormatters;
  // Sees each key before the text-editing keys act on it; a handled key goes no further.
  std::function<KeyResult(const KeyEvent&)> onKeyEvent;
  std::function<void(const std::string&)> onChanged, onSubmitted;
  std::function<void(int base, int extent, SelectionCause)> onSelectionChanged;
  // Asked on every build for the looks of stretches of the current text (clipped to it); they change how
  // glyphs look, never the text, the caret's indices or the composing text, which stays plain and underlined.
  // Not used while the text is obscured.
  std::function<std::vector<StyledRun>()> styledRuns;
  // A secondary tap asks for the context menu; read the anchors and items from the state.
  std::function<void(class EditableTextState&)> onContextMenu;
};

class EditableTextState : public State<EditableText>, public TextInputClient {
 public:
  // The paragraph the field draws, with its looks and preedit; null until the field was laid out.
  virtual const Paragraph* shownParagraph() = 0;
  // Empty until the field was laid out.
  virtual std::optional<SelectionGeometry> selectionGeometry() = 0;
  virtual std::optional<ContextMenuAnchors> contextMenuAnchors() = 0;
  virtual std::vector<ContextMenuItem> contextMenuItems() = 0;
  virtual void copySelection() = 0;
  virtual void cutSelection() = 0;
  virtual void pasteClipboard() = 0;
  virtual void selectAll(SelectionCause cause) = 0;
  // Whether the last pointer gesture on the field was a touch (touch shows handles and a toolbar).
  virtual bool lastGestureByTouch() const = 0;
  // The text index under a window point, and a selection set from outside (selection handles).
  virtual int indexAtGlobal(Offset global) = 0;
  virtual void setSelection(int base, int extent, SelectionCause cause) = 0;
};

}  // namespace engine::ui
